// The editable plate table. Only the rows near the visible part of the
// scrolling area are drawn (plus the row holding the focus, and a row the
// keyboard is moving to, wherever they are); spacer rows stand in for the
// others so the scroll bar covers the whole list. Rows coming into view take
// the elements of the rows that left (see RowElementKeys), so that a new
// order of the list redraws little. Tab and Shift+Tab across a row's edge,
// Arrow up and down (and Enter in a text field) to the same column of the
// next row are led here, so that they reach rows not drawn yet. Column
// titles sort the list; the columns are the record's fields as the core
// names them (plateFields). The plate column stays in view when the table
// scrolls sideways.
import type { Ref } from 'preact';
import { useImperativeHandle, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { PlateFieldColumn, PlateFieldName, ShownRows } from './plateList';
import { columnClass, PlateTableRowWhenChanged, type RowActions } from './PlateTableRow';
import { RowElementKeys } from './rowElementKeys';

/** Where the focus goes in a row: its first or last control, or a field by name. */
export type RowFocusTarget = 'first' | 'last' | 'select' | PlateFieldName;

/** What the screen asks of the table: moving the focus to a shown row. */
export interface TableNavigator {
  /** Shown index of the row holding the focus, or -1. */
  focusedIndex(): number;
  focusRow(index: number, target: RowFocusTarget): void;
}

export interface PlateTableProps {
  /** The rows to show, in list order (the search's visible rows). */
  rows: ShownRows;
  /** The record's fields, one sortable column each, in their order (from the core). */
  columns: PlateFieldColumn[];
  /** True when at least one row is shown and every shown row is selected. */
  allSelected: boolean;
  onToggleAll: (tick: boolean) => void;
  actions: RowActions;
  /** The column the list is sorted by ("" when none) and its direction. */
  sortColumn: string;
  sortDescending: boolean;
  onSort: (column: string, descending: boolean) => void;
  /** A new focus inside the table: typing after it is a new history step. */
  onFocusMoved: () => void;
  navigator?: Ref<TableNavigator>;
}

/** First guess of a row's height in pixels, replaced by the measured one. */
const estimatedRowHeight = 50;
/** Rows drawn beyond each edge of the visible part. */
const overscan = 12;

interface Viewport {
  top: number;
  height: number;
}

interface FocusRequest {
  index: number;
  target: RowFocusTarget;
}

function focusedRowId(wrap: HTMLElement | null): string | null {
  const active = document.activeElement;
  if (!wrap || !active || !wrap.contains(active)) return null;
  return (active.closest('tr[data-id]') as HTMLElement | null)?.dataset.id ?? null;
}

/** The row's controls that Tab visits, in order. */
function rowControls(tr: Element): HTMLElement[] {
  return [...tr.querySelectorAll<HTMLElement>('input, select, button')].filter(
    (control) => !(control as HTMLButtonElement).disabled && control.tabIndex >= 0,
  );
}

function controlFor(tr: Element, target: RowFocusTarget): HTMLElement | undefined {
  const controls = rowControls(tr);
  if (target === 'first') return controls[0];
  if (target === 'last') return controls.at(-1);
  return tr.querySelector<HTMLElement>(`[data-field="${target}"]`) ?? controls[0];
}

export function PlateTable(props: PlateTableProps) {
  const { rows, columns, allSelected, onToggleAll, actions, sortColumn, sortDescending, onSort, onFocusMoved } = props;
  const wrapRef = useRef<HTMLDivElement>(null);
  const headRef = useRef<HTMLTableSectionElement>(null);
  const rowHeight = useRef(estimatedRowHeight);
  const [viewport, setViewport] = useState<Viewport>({ top: 0, height: 1200 });
  // A row the keyboard is moving to: drawn whatever the viewport, focused once drawn.
  const [request, setRequest] = useState<FocusRequest | null>(null);
  const pending = useRef<FocusRequest | null>(null);
  const [elementKeys] = useState(() => new RowElementKeys());

  const headHeight = headRef.current?.offsetHeight ?? 36;
  const perRow = rowHeight.current;
  const firstShown = Math.max(0, Math.floor((viewport.top - headHeight) / perRow) - overscan);
  const lastShown = Math.min(rows.count - 1, Math.ceil((viewport.top + viewport.height) / perRow) + overscan);

  // The indices to draw: the window, plus the focused row so it keeps its
  // focus and caret while it is scrolled away, plus the requested row.
  const extra = new Set<number>();
  const focusedId = focusedRowId(wrapRef.current);
  const focusedIndex = focusedId ? rows.indexOf(focusedId) : -1;
  if (focusedIndex >= 0) extra.add(focusedIndex);
  if (request && request.index < rows.count) extra.add(request.index);
  const indices: number[] = [];
  for (const index of [...extra].filter((index) => index < firstShown).sort((a, b) => a - b)) indices.push(index);
  for (let index = firstShown; index <= lastShown; index++) indices.push(index);
  for (const index of [...extra].filter((index) => index > lastShown).sort((a, b) => a - b)) indices.push(index);

  const drawnRows = indices.map((index) => rows.at(index));
  const keys = elementKeys.assign(
    drawnRows.map((row) => row.id),
    focusedId,
  );
  const body = [];
  let next = 0;
  indices.forEach((index, at) => {
    if (index > next) body.push(spacer(`gap-${body.length}`, (index - next) * perRow, columns.length));
    body.push(
      <PlateTableRowWhenChanged
        key={keys[at]}
        row={drawnRows[at]}
        columns={columns}
        shownNumber={index + 1}
        actions={actions}
      />,
    );
    next = index + 1;
  });
  if (rows.count > next) body.push(spacer('gap-end', (rows.count - next) * perRow, columns.length));

  /** Focuses the request's control if its row is drawn; true when done. */
  const fulfil = (wanted: FocusRequest): boolean => {
    const wrap = wrapRef.current;
    if (!wrap || wanted.index < 0 || wanted.index >= rows.count) return true;
    const id = rows.at(wanted.index).id;
    const tr = wrap.querySelector(`tr[data-id="${id}"]`);
    if (!tr) return false;
    const control = controlFor(tr, wanted.target);
    control?.focus({ preventScroll: true });
    (control ?? tr).scrollIntoView({ block: 'nearest', inline: 'nearest' });
    return true;
  };

  const focusRow = (index: number, target: RowFocusTarget) => {
    const wanted = { index, target };
    pending.current = wanted;
    if (fulfil(wanted)) {
      pending.current = null;
      setRequest(null);
    } else {
      setRequest(wanted);
    }
  };

  useImperativeHandle(props.navigator, () => ({
    focusedIndex: () => {
      const id = focusedRowId(wrapRef.current);
      return id ? rows.indexOf(id) : -1;
    },
    focusRow,
  }));

  // A requested row is drawn now: focus it.
  useLayoutEffect(() => {
    if (request && pending.current === request && fulfil(request)) {
      pending.current = null;
      setRequest(null);
    }
  });

  // Tab off a row's last control goes to the next row's first, Shift+Tab off
  // its first control to the previous row's last: led here, since that row
  // may not be drawn. A second press before the first is done moves on from it.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown' || event.key === 'Enter') {
      moveInColumn(event);
      return;
    }
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    const from = pending.current;
    let index: number;
    if (from) {
      index = from.index;
    } else {
      const tr = (event.target as Element).closest('tr[data-id]') as HTMLElement | null;
      if (!tr) return;
      const controls = rowControls(tr);
      const edge = event.shiftKey ? controls[0] : controls.at(-1);
      if (event.target !== edge) return;
      index = rows.indexOf(tr.dataset.id ?? '');
      if (index < 0) return;
    }
    const target = event.shiftKey ? index - 1 : index + 1;
    if (target < 0 || target >= rows.count) {
      if (!from) return;
      event.preventDefault();
      return;
    }
    event.preventDefault();
    focusRow(target, event.shiftKey ? 'last' : 'first');
  };

  // Arrow up and down move to the same column of the row above or below, as
  // in a spreadsheet; Enter in a text field moves down. A second press before
  // the first is done moves on from it.
  const moveInColumn = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || event.isComposing) return;
    const control = event.target as HTMLElement;
    const field = control.dataset.field as RowFocusTarget | undefined;
    if (!field) return;
    if (event.key === 'Enter' && !(control instanceof HTMLInputElement && control.type === 'text')) return;
    const from = pending.current;
    const tr = control.closest('tr[data-id]') as HTMLElement | null;
    const index = from ? from.index : rows.indexOf(tr?.dataset.id ?? '');
    if (index < 0) return;
    event.preventDefault();
    const target = event.key === 'ArrowUp' ? index - 1 : index + 1;
    if (target >= 0 && target < rows.count) focusRow(target, field);
  };

  // A clipped text shows whole as its tooltip (after its message, if any).
  const onMouseOver = (event: MouseEvent) => {
    const field = event.target as HTMLElement;
    if (!(field instanceof HTMLInputElement) || field.type !== 'text' || field.classList.contains('date-field')) return;
    const message = field.dataset.tip ?? '';
    const clipped = field.scrollWidth > field.clientWidth ? field.value : '';
    field.title = message && clipped ? `${message}\n${clipped}` : message || clipped;
  };

  // Learn the height of a plain row (one without hint lines) once drawn.
  useLayoutEffect(() => {
    const wrap = wrapRef.current;
    if (!wrap) return;
    let smallest = Infinity;
    // Rows with hints are left out: with only such rows in view (the
    // problem-rows filter) the height stays, and the rows are not drawn again.
    for (const tr of wrap.querySelectorAll<HTMLElement>('tbody tr[data-id]')) {
      if (!tr.querySelector('.field-hint')) smallest = Math.min(smallest, tr.offsetHeight);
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
    <div class="table-wrap" ref={wrapRef} onKeyDown={onKeyDown} onFocusIn={onFocusMoved} onMouseOver={onMouseOver}>
      <table class="lpr-table">
        <thead ref={headRef}>
          <tr>
            <th class="col-check" scope="col">
              <input
                type="checkbox"
                aria-label="Seleccionar todas"
                checked={allSelected}
                onChange={(event) => onToggleAll(event.currentTarget.checked)}
              />
            </th>
            <th class="col-no" scope="col">
              No.
            </th>
            {columns.map((column) => {
              const { name: key, title } = column;
              const sorted = sortColumn === key;
              const descending = sorted && sortDescending;
              return (
                <th
                  key={key}
                  scope="col"
                  class={columnClass(column)}
                  aria-sort={sorted ? (descending ? 'descending' : 'ascending') : undefined}
                >
                  <button
                    type="button"
                    class="sort"
                    title={sorted && !descending ? 'Ordenar de mayor a menor' : 'Ordenar de menor a mayor'}
                    onClick={() => onSort(key, sorted && !descending)}
                  >
                    {title}
                    {sorted && (
                      <span class="sort-mark" aria-hidden="true">
                        {descending ? ' ▼' : ' ▲'}
                      </span>
                    )}
                  </button>
                </th>
              );
            })}
            <th class="col-actions" scope="col">
              Acciones
            </th>
          </tr>
        </thead>
        <tbody>{body}</tbody>
      </table>
    </div>
  );
}

/** An empty row of this height across the fields' columns and the check, number and actions columns. */
function spacer(key: string, height: number, fieldCount: number) {
  return (
    <tr key={key} class="spacer" aria-hidden="true">
      <td colSpan={fieldCount + 3} style={{ height: `${height}px` }} />
    </tr>
  );
}
