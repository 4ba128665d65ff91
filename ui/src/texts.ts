// The counter texts, drawn before the core has loaded: a word takes its
// plural "s" unless the count is 1. The sentences shared with lpr-convert
// come from the core (PlateList.texts).

const plural = (count: number) => (count === 1 ? '' : 's');

export const rowCountText = (count: number) => `${count} matrícula${plural(count)}`;
export const activeCountText = (count: number) => `${count} activa${plural(count)}`;
