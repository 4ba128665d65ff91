// The page's own counter and question texts, drawn before the core has
// loaded: a word takes its plural "s" unless the count is 1. The sentences
// shared with lpr-convert come from the core (PlateList.texts).

const plural = (count: number) => (count === 1 ? '' : 's');

export const rowCountText = (count: number) => `${count} matrícula${plural(count)}`;
export const activeCountText = (count: number) => `${count} activa${plural(count)}`;

/** "3 seleccionadas", with "(2 ocultas)" when the search or the filter hides some of them. */
export const selectedCountText = (count: number, hidden: number) =>
  `${count} seleccionada${plural(count)}` + (hidden > 0 ? ` (${hidden} oculta${plural(hidden)})` : '');

/** Asked before "Borrar seleccionadas" deletes rows that the search or the filter hides. */
export const deleteHiddenQuestion = (hidden: number, count: number) =>
  (hidden === 1
    ? 'Se borrará 1 fila que no se ve con la búsqueda actual.'
    : `Se borrarán ${hidden} filas que no se ven con la búsqueda actual.`) +
  ` ¿Borrar ${count === 1 ? 'la fila seleccionada' : `las ${count} filas seleccionadas`}?`;
