// The report's rows left out: each with its row number, its cells and the
// reason, and "Añadir igualmente"; "Añadir todas" adds every listed one not
// yet added. Long lists are drawn a page at a time.
import { useState } from 'preact/hooks';
import type { ImportReport } from './importReport';

export interface ReportLeftOutRowsProps {
  report: ImportReport;
  /** Adds the left-out rows at these indexes of the report's list. */
  onAdd: (indexes: number[]) => void;
}

/** Rows drawn at first, and added by each "Mostrar más". */
export const leftOutPage = 200;

export function ReportLeftOutRows({ report, onAdd }: ReportLeftOutRowsProps) {
  const [shown, setShown] = useState(leftOutPage);
  const [added, setAdded] = useState<ReadonlySet<number>>(new Set());
  const listed = report.leftOut;
  if (report.rowsLeftOut === 0) {
    return (
      <section class="report-section" aria-labelledby="report-left-out">
        <h3 id="report-left-out">Filas omitidas</h3>
        <p>Ninguna: todas las filas con datos dieron una matrícula.</p>
      </section>
    );
  }
  const add = (indexes: number[]) => {
    const fresh = indexes.filter((index) => !added.has(index));
    if (fresh.length === 0) return;
    onAdd(fresh);
    setAdded(new Set([...added, ...fresh]));
  };
  const notAdded = listed.length - added.size;
  return (
    <section class="report-section" aria-labelledby="report-left-out">
      <div class="report-section-head">
        <h3 id="report-left-out">Filas omitidas ({report.rowsLeftOut})</h3>
        <button type="button" disabled={notAdded === 0} onClick={() => add(listed.map((_, index) => index))}>
          Añadir todas
        </button>
      </div>
      {listed.length < report.rowsLeftOut && (
        <p class="report-hint">Se listan las primeras {listed.length}; «Añadir todas» añade esas.</p>
      )}
      <table class="report-table">
        <thead>
          <tr>
            <th scope="col">Fila</th>
            <th scope="col">Celdas</th>
            <th scope="col">Motivo</th>
            <th scope="col">
              <span class="visually-hidden">Acción</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {listed.slice(0, shown).map((row, index) => (
            <tr key={index}>
              <td class="report-row-number">{row.row}</td>
              <td class="report-cells">{row.cells.join(' | ')}</td>
              <td>{row.reason}</td>
              <td>
                {added.has(index) ? (
                  <span class="report-added">Añadida</span>
                ) : (
                  <button
                    type="button"
                    class="mini"
                    aria-label={`Añadir igualmente la fila ${row.row}`}
                    onClick={() => add([index])}
                  >
                    Añadir igualmente
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {shown < listed.length && (
        <button type="button" class="ghost" onClick={() => setShown(shown + leftOutPage)}>
          Mostrar {Math.min(leftOutPage, listed.length - shown)} más
        </button>
      )}
    </section>
  );
}
