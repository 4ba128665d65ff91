// The report's sheet and columns: the sheet read, with the workbook's other
// sheets to choose from, the header row found and the column of each field,
// each one a choice. "Leer de nuevo" reads the file again as chosen.
import { useState } from 'preact/hooks';
import { columnCount, columnLabel, foundColumns, type ImportReport } from './importReport';
import type { ChosenColumns, PlateFieldColumn, PlateFieldName, ReadChoice } from './plateList';

export interface ReportChoicesProps {
  report: ImportReport;
  fields: PlateFieldColumn[];
  canReadAgain: boolean;
  onReadAgain: (choice: ReadChoice) => void;
}

const layoutText = (report: ImportReport) =>
  report.layout === 'header'
    ? `Fila de títulos: ${report.headerRow}`
    : report.layout === 'system'
      ? 'Sin fila de títulos: columnas del CSV del sistema'
      : 'Sin fila de títulos: columnas en el orden de la plantilla';

export function ReportChoices({ report, fields, canReadAgain, onReadAgain }: ReportChoicesProps) {
  const names = fields.map((field) => field.name);
  const found = foundColumns(report, names);
  const [sheet, setSheet] = useState(report.sheet);
  const [columns, setColumns] = useState<ChosenColumns>(found);
  const count = columnCount(report);
  const numbers = Array.from({ length: count }, (_, index) => index + 1);
  const sheetChanged = sheet !== report.sheet;
  const columnsChanged = names.some((name) => columns[name] !== found[name]) || columns.headerRow !== found.headerRow;

  const readAgain = (event: Event) => {
    event.preventDefault();
    if (!sheetChanged && !columnsChanged) return;
    // Another sheet is read by recognition unless columns were chosen too.
    onReadAgain({ sheet, columns: columnsChanged ? columns : null });
  };
  const choose = (name: PlateFieldName | 'headerRow', value: number) => setColumns({ ...columns, [name]: value });

  return (
    <form class="report-section" onSubmit={readAgain}>
      <h3>Hoja y columnas</h3>
      {report.sheet !== null && (
        <label class="report-choice">
          <span>Hoja leída</span>
          <select
            aria-label="Hoja leída"
            value={sheet ?? ''}
            disabled={!canReadAgain}
            onChange={(event) => setSheet(event.currentTarget.value)}
          >
            {[report.sheet, ...report.otherSheets].map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
        </label>
      )}
      {report.chosenSheetWithoutRecords !== null && (
        <p class="report-note">La hoja «{report.chosenSheetWithoutRecords}» no tiene matrículas; se leyó esta.</p>
      )}
      <p>{layoutText(report)}</p>
      <label class="report-choice">
        <span>Fila de títulos</span>
        <input
          type="number"
          min={0}
          aria-label="Fila de títulos"
          value={columns.headerRow}
          disabled={!canReadAgain}
          aria-describedby="report-header-hint"
          onInput={(event) => choose('headerRow', Math.max(0, Math.floor(Number(event.currentTarget.value) || 0)))}
        />
        <span id="report-header-hint" class="report-hint">
          0: sin fila de títulos
        </span>
      </label>
      <div class="report-columns">
        {fields.map((field) => (
          <label class="report-choice" key={field.name}>
            <span>{field.title}</span>
            <select
              aria-label={field.title}
              value={String(columns[field.name])}
              disabled={!canReadAgain}
              onChange={(event) => choose(field.name, Number(event.currentTarget.value))}
            >
              <option value="0">Ninguna</option>
              {numbers.map((column) => (
                <option key={column} value={String(column)}>
                  {columnLabel(report, column)}
                </option>
              ))}
            </select>
          </label>
        ))}
      </div>
      {canReadAgain ? (
        <button type="submit" class="primary" disabled={!sheetChanged && !columnsChanged}>
          Leer de nuevo
        </button>
      ) : (
        <p class="report-hint">Las filas se añadieron a la lista: para elegir hoja o columnas, importa el archivo.</p>
      )}
    </form>
  );
}
