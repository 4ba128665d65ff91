// The editable plate table. Only the rows near the visible part of the
// scrolling area are drawn (plus the row holding the focus, wherever it is);
// spacer rows stand in for the others so the scroll bar covers the whole list.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ShownRows } from './plateList';
import { PlateTableRow, type RowActions } from './PlateTableRow';

export interface PlateTableProps {
  /** The rows to show, in list order (the search's visible rows). */
  rows: ShownRows;
  /** True when at least one row is shown and every shown row is selected. */
  allSelected: boolean;
  onToggleAll: (tick: boolean) => void;
  actions: RowActions;
}

/** First guess of a row's height in pixels, replaced by the measured one. */
const estimatedRowHeight = 50;
/** Rows drawn beyond each edge of the visible part. */
const overscan = 12;

interface Viewport {
  top: number;
  height: number;
}

function focusedRowId(wrap: HTMLElement | null): string | null {
  const active = document.activeElement;
  if (!wrap || !active || !wrap.contains(active)) return null;
  return (active.closest('tr[data-id]') as HTMLElement | null)?.dataset.id ?? null;
}

export function PlateTable({ rows, allSelected, onToggleAll, actions }: PlateTableProps) {
  const wrapRef = useRef<HTMLDivElement>(null);
  const headRef = useRef<HTMLTableSectionElement>(null);
  const rowHeight = useRef(estimatedRowHeight);
  const [viewport, setViewport] = useState<Viewport>({ top: 0, height: 1200 });

  const headHeight = headRef.current?.offsetHeight ?? 36;
  const perRow = rowHeight.current;
  const firstShown = Math.max(0, Math.floor((viewport.top - headHeight) / perRow) - overscan);
  const lastShown = Math.min(rows.count - 1, Math.ceil((viewport.top + viewport.height) / perRow) + overscan);

  // The indices to draw: the window, plus the focused row so it keeps its
  // focus and caret while it is scrolled away.
  const indices: number[] = [];
  const focusedId = focusedRowId(wrapRef.current);
  const focusedIndex = focusedId ? rows.indexOf(focusedId) : -1;
  if (focusedIndex >= 0 && focusedIndex < firstShown) indices.push(focusedIndex);
  for (let index = firstShown; index <= lastShown; index++) indices.push(index);
  if (focusedIndex > lastShown) indices.push(focusedIndex);

  const body = [];
  let next = 0;
  for (const index of indices) {
    if (index > next) body.push(spacer(`gap-${body.length}`, (index - next) * perRow));
    const row = rows.at(index);
    body.push(<PlateTableRow key={row.id} row={row} shownNumber={index + 1} actions={actions} />);
    next = index + 1;
  }
  if (rows.count > next) body.push(spacer('gap-end', (rows.count - next) * perRow));

  // Learn the height of a plain row (one without hint lines) once drawn.
  useLayoutEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    let smallest = Infinity;
    for (const tr of wrap.querySelectorAll<HTMLElement>('tbody tr[data-id]')) {
      smallest = Math.min(smallest, tr.offsetHeight);
    }
    if (Number.isFinite(smallest) && Math.abs(smallest - rowHeight.current) >= 1) {
      rowHeight.current = smallest;
      setViewport({ top: wrap.scrollTop, height: wrap.clientHeight });
    }
  });

  useLayoutEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    // Redraw when the view has moved by a few rows: the drawn margin of
    // `overscan` rows covers the distance in between.
    const measure = () => {
      setViewport((old) =>
        Math.abs(old.top - wrap.scrollTop) < rowHeight.current * 4 && old.height === wrap.clientHeight
          ? old
          : { top: wrap.scrollTop, height: wrap.clientHeight },
      );
    };
    measure();
    const resize = new ResizeObserver(measure);
    resize.observe(wrap);
    wrap.addEventListener('scroll', measure, { passive: true });
    return () => {
      resize.disconnect();
      wrap.removeEventListener('scroll', measure);
    };
  }, []);

  return (
    <div class="table-wrap" ref={wrapRef}>
      <table class="lpr-table">
        <thead ref={headRef}>
          <tr>
            <th class="col-check">
              <input
                type="checkbox"
                aria-label="Seleccionar todas"
                checked={allSelected}
                onChange={(event) => onToggleAll(event.currentTarget.checked)}
              />
            </th>
            <th class="col-no">No.</th>
            <th>Matrícula</th>
            <th class="col-card">Tarjeta</th>
            <th>Propietario</th>
            <th class="col-date">Inicio</th>
            <th class="col-date">Fin</th>
            <th class="col-status">Estado</th>
            <th class="col-actions">Acciones</th>
          </tr>
        </thead>
        <tbody>{body}</tbody>
      </table>
    </div>
  );
}

function spacer(key: string, height: number) {
  return (
    <tr key={key} class="spacer" aria-hidden="true">
      <td colSpan={9} style={{ height: `${height}px` }} />
    </tr>
  );
}
