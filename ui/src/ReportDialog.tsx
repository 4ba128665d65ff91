// The import report: what the last import read and did — the sheet and the
// columns (each of which can be chosen again, reading the file anew), the
// rows it left out (which can be added all the same) and the values it
// changed or left as they were. A modal dialog; it gives the focus back to
// where it was when it closes.
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { parseImportReport } from './importReport';
import type { PlateFieldColumn, ReadChoice } from './plateList';
import { ReportChoices } from './ReportChoices';
import { ReportLeftOutRows } from './ReportLeftOutRows';
import { ReportValues } from './ReportValues';

export interface ReportDialogProps {
  /** The report as the core gives it (JSON). */
  reportJson: string;
  fileName: string;
  /** Changes at every import: the rows added from one report are not those of another. */
  importCount: number;
  /** The banner's line: what the import gave, or why it gave nothing. */
  summary: string;
  /** How the file was read, when not as UTF-8 with commas; else empty. */
  readingNote: string;
  fields: PlateFieldColumn[];
  /** False once a file's rows were added to the list: only a file that replaced it, or added none, is read again. */
  canReadAgain: boolean;
  onReadAgain: (choice: ReadChoice) => void;
  onAddLeftOut: (indexes: number[]) => void;
  onClose: () => void;
}

export function ReportDialog(props: ReportDialogProps) {
  const { reportJson, fileName, summary, readingNote, onClose } = props;
  const dialogRef = useRef<HTMLDialogElement>(null);
  const report = useMemo(() => parseImportReport(reportJson), [reportJson]);

  useEffect(() => {
    const opener = document.activeElement as HTMLElement | null;
    const dialog = dialogRef.current;
    if (dialog && !dialog.open) dialog.showModal();
    dialog?.querySelector<HTMLElement>('.report-title')?.focus();
    return () => {
      if (opener && opener.isConnected) opener.focus();
    };
  }, []);

  return (
    <dialog ref={dialogRef} class="report-dialog" aria-labelledby="report-title" onClose={onClose}>
      <div class="report-head">
        <h2 id="report-title" class="report-title" tabIndex={-1}>
          Informe de importación: {fileName}
        </h2>
        <button type="button" class="ghost" onClick={onClose}>
          Cerrar
        </button>
      </div>
      <p class="report-summary">{summary}</p>
      {readingNote !== '' && <p class="report-note">{readingNote}</p>}
      <ReportChoices
        key={`${props.importCount}`}
        report={report}
        fields={props.fields}
        canReadAgain={props.canReadAgain}
        onReadAgain={props.onReadAgain}
      />
      <ReportLeftOutRows key={`${props.importCount}`} report={report} onAdd={props.onAddLeftOut} />
      <ReportValues report={report} />
    </dialog>
  );
}
