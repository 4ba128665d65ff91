// The import report as the page reads it: the core's JSON form
// (import/import_report_json.hpp), and the column choice it starts from.
import type { ChosenColumns, PlateFieldName } from './plateList';

export type ColumnFrom = 'title' | 'titleAbove' | 'position' | 'chosen' | 'none';

export interface LeftOutRow {
  /** Sheet row or CSV line, from 1. */
  row: number;
  reason: string;
  cells: string[];
}

export interface KeptValue {
  text: string;
  /** Where it first stood. */
  row: number;
  count: number;
}

export interface ImportReport {
  /** null for a CSV file. */
  sheet: string | null;
  chosenSheetWithoutRecords: string | null;
  otherSheets: string[];
  layout: 'header' | 'template' | 'system';
  /** null without a header row. */
  headerRow: number | null;
  headerCells: string[];
  /** Columns counted from 1; null without one. */
  columns: Record<PlateFieldName, { column: number | null; from: ColumnFrom }>;
  surnameColumn: number | null;
  rowsRead: number;
  rowsTaken: number;
  rowsLeftOut: number;
  leftOut: LeftOutRow[];
  datesConverted: number;
  endsSetToDayEnd: number;
  statusWordsRead: number;
  statusesKept: KeptValue[];
  datesKept: KeptValue[];
  statusesKeptUnlisted: number;
  datesKeptUnlisted: number;
}

export const parseImportReport = (json: string) => JSON.parse(json) as ImportReport;

/** The columns as the report found them: the choice that reads the file as it was read. */
export function foundColumns(report: ImportReport, fields: PlateFieldName[]): ChosenColumns {
  const chosen = { surname: report.surnameColumn ?? 0, headerRow: report.headerRow ?? 0 } as ChosenColumns;
  for (const field of fields) chosen[field] = report.columns[field].column ?? 0;
  return chosen;
}

/** How many columns there are to choose from: the header's, the left-out rows' and those in use. */
export function columnCount(report: ImportReport): number {
  let count = report.headerCells.length;
  for (const row of report.leftOut.slice(0, 200)) count = Math.max(count, row.cells.length);
  for (const { column } of Object.values(report.columns)) count = Math.max(count, column ?? 0);
  return Math.max(count, report.surnameColumn ?? 0);
}

/** "Columna 3 (Matrícula)": a column counted from 1, with its title when the header has one. */
export function columnLabel(report: ImportReport, column: number): string {
  const title = report.headerCells[column - 1] ?? '';
  return title === '' ? `Columna ${column}` : `Columna ${column} (${title})`;
}

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

/** The values the import changed, one line each; none when it changed none. */
export function changedValueLines(report: ImportReport): string[] {
  const lines: string[] = [];
  if (report.datesConverted > 0)
    lines.push(
      `${plural(report.datesConverted, 'fecha convertida', 'fechas convertidas')} a la forma AAAA-MM-DD HH:MM:SS`,
    );
  if (report.endsSetToDayEnd > 0)
    lines.push(`${plural(report.endsSetToDayEnd, 'fin sin hora puesto', 'fines sin hora puestos')} a las 23:59:59`);
  if (report.statusWordsRead > 0)
    lines.push(`${plural(report.statusWordsRead, 'estado leído', 'estados leídos')} de una palabra («Sí», «Baja»…)`);
  return lines;
}
