// The report's values: those the import changed (dates written in the stored
// form, ends set to 23:59:59, status words read) and those it left as they
// were (status words and dates it did not recognise), each with where it
// first stood and how often.
import { changedValueLines, type ImportReport, type KeptValue } from './importReport';

export interface ReportValuesProps {
  report: ImportReport;
}

/** Values drawn of each kind: the rest are counted. */
const listedValues = 100;

function KeptList({ title, values, unlisted }: { title: string; values: KeptValue[]; unlisted: number }) {
  if (values.length === 0 && unlisted === 0) return null;
  const more = values.length - Math.min(values.length, listedValues) + unlisted;
  return (
    <div>
      <h4>{title}</h4>
      <ul class="report-list">
        {values.slice(0, listedValues).map((value) => (
          <li key={value.text}>
            «{value.text}» (fila {value.row}
            {value.count > 1 ? `, ${value.count} veces` : ''})
          </li>
        ))}
        {more > 0 && <li>y {more} más</li>}
      </ul>
    </div>
  );
}

export function ReportValues({ report }: ReportValuesProps) {
  const changed = changedValueLines(report);
  const kept =
    report.statusesKept.length + report.datesKept.length + report.statusesKeptUnlisted + report.datesKeptUnlisted;
  return (
    <section class="report-section" aria-labelledby="report-values">
      <h3 id="report-values">Valores</h3>
      {changed.length === 0 ? (
        <p>No se cambió ningún valor.</p>
      ) : (
        <ul class="report-list">
          {changed.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
      )}
      {kept === 0 ? (
        <p>Ningún valor se dejó sin reconocer.</p>
      ) : (
        <>
          <KeptList
            title="Estados no reconocidos (se leen como Activa)"
            values={report.statusesKept}
            unlisted={report.statusesKeptUnlisted}
          />
          <KeptList
            title="Fechas no reconocidas (se dejan como estaban)"
            values={report.datesKept}
            unlisted={report.datesKeptUnlisted}
          />
        </>
      )}
    </section>
  );
}
