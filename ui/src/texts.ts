// Texts built from counts: a word takes its plural "s" unless the count is 1.

const plural = (count: number) => (count === 1 ? '' : 's');

export const rowCountText = (count: number) => `${count} matrícula${plural(count)}`;
export const activeCountText = (count: number) => `${count} activa${plural(count)}`;
export const missingPlatesText = (count: number) =>
  `Hay ${count} matrícula${plural(count)} vacía${plural(count)}. Completa o borra esas filas.`;
export const savedText = (count: number) => `CSV guardado (${count} filas).`;
