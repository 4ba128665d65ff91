// The comparison with the system while it stands: its counts, the rows the
// export would remove (as the system has them, each with "Mantener", which
// puts it back in the list as it was) and "Quitar comparación".
import { useState } from 'preact/hooks';
import { comparisonCountsText } from './comparison';
import type { ComparisonSummary, PlateFieldColumn, PlateList } from './plateList';

export interface ComparisonPanelProps {
  list: PlateList;
  summary: ComparisonSummary;
  columns: PlateFieldColumn[];
  /** The removals are shown (by "Ver bajas" here or in the export's question). */
  removalsShown: boolean;
  onShowRemovals: (shown: boolean) => void;
  /** The group whose rows alone the table shows ("added", "changed"), or "" for every row. */
  group: string;
  onGroup: (group: string) => void;
}

/** The most removed rows drawn at once; the rest are counted. */
const shownRemovals = 200;

export function ComparisonPanel({
  list,
  summary,
  columns,
  removalsShown,
  onShowRemovals,
  group,
  onGroup,
}: ComparisonPanelProps) {
  const [, redraw] = useState(0);
  const removed: { index: number; row: Record<string, string> }[] = [];
  if (removalsShown) {
    for (let index = 0; index < summary.removed && index < shownRemovals; index++) {
      const row = list.removedRow(index);
      if (row) removed.push({ index, row });
    }
  }
  const fields = columns.filter((column) => column.name !== 'status');
  return (
    <section class="comparison" aria-label="Comparación con el sistema">
      <div class="comparison-bar">
        <span role="status">{comparisonCountsText(summary)}</span>
        <label>
          Mostrar{' '}
          <select value={group} onChange={(event) => onGroup(event.currentTarget.value)}>
            <option value="">Todas las filas</option>
            <option value="added">Altas ({summary.added})</option>
            <option value="changed">Cambios ({summary.changed})</option>
          </select>
        </label>
        {summary.removed > 0 && (
          <button
            type="button"
            class="ghost mini"
            aria-expanded={removalsShown ? 'true' : 'false'}
            onClick={() => onShowRemovals(!removalsShown)}
          >
            {removalsShown ? 'Ocultar bajas' : `Ver bajas (${summary.removed})`}
          </button>
        )}
        <button type="button" class="ghost mini" onClick={() => list.endComparison()}>
          Quitar comparación
        </button>
      </div>
      {removalsShown && summary.removed > 0 && (
        <table class="comparison-removals">
          <caption>Bajas: matrículas que hoy están en {summary.systemName} y que la exportación quitará</caption>
          <thead>
            <tr>
              {fields.map((column) => (
                <th key={column.name} scope="col">
                  {column.title}
                </th>
              ))}
              <th scope="col">
                <span class="visually-hidden">Acción</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {removed.map(({ index, row }) => (
              <tr key={`${index}-${row.plate}`}>
                {fields.map((column) => (
                  <td key={column.name}>{row[column.name]}</td>
                ))}
                <td>
                  <button
                    type="button"
                    class="ghost mini"
                    aria-label={`Mantener ${row.plate}`}
                    onClick={() => {
                      list.keepRemoved(index);
                      redraw((count) => count + 1);
                    }}
                  >
                    Mantener
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
          {summary.removed > shownRemovals && (
            <tfoot>
              <tr>
                <td colSpan={fields.length + 1}>… y {summary.removed - shownRemovals} bajas más</td>
              </tr>
            </tfoot>
          )}
        </table>
      )}
    </section>
  );
}
