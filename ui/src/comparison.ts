// The comparison with the system's file: picked like an import, read by the
// import's rules without touching the list, and the texts it shows.
import type { FileAccess } from './fileAccess';
import type { ComparisonSummary, PlateList } from './plateList';

/** "Comparar con el sistema…": pick the system's file, then compare the list with it; a cancelled pick changes nothing. */
export async function compareWithSystem(list: PlateList, files: FileAccess): Promise<void> {
  let picked;
  try {
    picked = await files.pickFile('system');
  } catch (failure) {
    list.showMessage(
      'error',
      failure instanceof Error && failure.message ? failure.message : 'No se pudo abrir el archivo.',
    );
    return;
  }
  if (!picked) return;
  const { name, buffer } = picked;
  list.whenReady(() => {
    try {
      list.compareWithSystem(name, buffer);
    } catch (failure) {
      list.showMessage(
        'error',
        failure instanceof Error && failure.message ? failure.message : 'No se pudo leer el archivo.',
      );
    }
  });
}

const plural = (count: number) => (count === 1 ? '' : 's');

/** "Comparada con sistema.csv: 12 altas, 3 bajas, 5 cambios, 1180 sin cambios". */
export function comparisonCountsText(summary: ComparisonSummary): string {
  let text =
    `Comparada con ${summary.systemName}: ${summary.added} alta${plural(summary.added)}, ` +
    `${summary.removed} baja${plural(summary.removed)}, ${summary.changed} cambio${plural(summary.changed)}, ` +
    `${summary.unchanged} sin cambios`;
  if (summary.conflicts > 0) text += `, ${summary.conflicts} matrícula${plural(summary.conflicts)} en varias filas`;
  return text;
}

/** What a row's mark says beyond its word: the system's old values of a changed row's fields. */
export function markDetail(mark: string, changes: { field: string; before: string }[], titles: Map<string, string>) {
  if (mark === 'added') return 'no está en el sistema';
  if (mark === 'conflict') return 'la matrícula está en varias filas: no se compara';
  if (mark !== 'changed') return '';
  return changes
    .map(({ field, before }) => `${titles.get(field) ?? field} antes: ${before === '' ? '(vacío)' : before}`)
    .join('; ');
}
