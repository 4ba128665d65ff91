// One row of the plate table, bound to its record by id: every field is
// edited in place and passed on at each change, with the row's validation
// messages under the fields they concern. Each field is named by its column
// and the row's number, and its message is tied to it; Escape in a field
// brings back the text it had when it took the focus.
import { Component } from 'preact';
import { useRef } from 'preact/hooks';
import type { PlateFieldColumn, PlateFieldName, RowChanges, RowView, StatusOption } from './plateList';
import { DateTimeField } from './DateTimeField';
import type { DateRule, DateSide } from './dateEditor';
import { markDetail } from './comparison';

export interface RowActions {
  onChange: (id: string, changes: RowChanges) => void;
  onToggle: (id: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
  /** Upper-cases a text with the full, locale-independent case mapping. */
  upperCase: (text: string) => string;
  /** The status drop-down's options, in their order. */
  statusOptions: () => StatusOption[];
  /** While a comparison with the system stands: a row's mark and the system's values of its changed fields. */
  comparisonOf?: (number: number) => { mark: string; changes: { field: string; before: string }[] };
  /** How a typed date reads: the core's rule. */
  readDate: DateRule;
}

export interface PlateTableRowProps {
  row: RowView;
  /** The record's fields, one cell each, in their order (from the core). */
  columns: PlateFieldColumn[];
  /** 1-based position among the shown rows. */
  shownNumber: number;
  actions: RowActions;
}

/** How a field's column looks and types beyond what its kind gives; a field not named here takes its kind's plain form. */
interface ColumnLook {
  className?: string;
  inputMode?: 'numeric';
  /** Typed text is upper-cased as it comes. */
  upperCase?: boolean;
  spellcheck?: boolean;
  /** The time a date without one takes: the day's first second, or its last. */
  side?: DateSide;
}

const columnLooks: Partial<Record<PlateFieldName, ColumnLook>> = {
  plate: { className: 'col-plate', upperCase: true, spellcheck: false },
  card: { className: 'col-card', inputMode: 'numeric' },
  end: { side: 'end' },
};

const kindClass: Record<PlateFieldColumn['kind'], string | undefined> = {
  text: undefined,
  dateTime: 'col-date',
  status: 'col-status',
};

/** The class of a field's header and cells. */
export function columnClass(column: PlateFieldColumn): string | undefined {
  return columnLooks[column.name]?.className ?? kindClass[column.kind];
}

function fieldClass(issue: string | undefined): string | undefined {
  return issue ? 'has-error' : undefined;
}

/** The id of a row's hint line for a field. */
const hintId = (field: string, id: string) => `hint-${field}-${id}`;

export function PlateTableRow({ row, columns, shownNumber, actions }: PlateTableRowProps) {
  const { id, number } = row;
  // The text of each field when it took the focus.
  const before = useRef<Partial<Record<PlateFieldName, string>>>({});

  // The whole text upper-cased; the caret stays after what the user typed.
  const onUpperCaseInput = (name: PlateFieldName) => (event: Event) => {
    const field = event.currentTarget as HTMLInputElement;
    const typed = field.value;
    const upper = actions.upperCase(typed);
    if (upper !== typed) {
      const caret = field.selectionStart ?? typed.length;
      const caretAfter = actions.upperCase(typed.slice(0, caret)).length;
      field.value = upper;
      field.setSelectionRange(caretAfter, caretAfter);
    }
    actions.onChange(id, { [name]: upper });
  };

  const onText = (name: PlateFieldName) => (event: Event) =>
    actions.onChange(id, { [name]: (event.currentTarget as HTMLInputElement).value });

  // Focus and Escape of the text fields.
  const editing = (name: PlateFieldName) => ({
    onFocus: () => (before.current[name] = row[name]),
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const earlier = before.current[name];
      event.preventDefault();
      if (earlier !== undefined && earlier !== row[name]) actions.onChange(id, { [name]: earlier });
    },
  });

  const hint = (name: PlateFieldName, issue: string | undefined) =>
    issue && (
      <div class="field-hint" id={hintId(name, id)}>
        {issue}
      </div>
    );

  const textField = (column: PlateFieldColumn, look: ColumnLook, issue: string | undefined) => (
    <>
      <input
        type="text"
        data-field={column.name}
        class={fieldClass(issue)}
        aria-label={`${column.title}, fila ${number}`}
        aria-invalid={issue ? 'true' : undefined}
        aria-describedby={issue ? hintId(column.name, id) : undefined}
        title={issue}
        data-tip={issue}
        value={row[column.name]}
        inputMode={look.inputMode}
        spellcheck={look.spellcheck}
        onInput={look.upperCase ? onUpperCaseInput(column.name) : onText(column.name)}
        {...editing(column.name)}
      />
      {hint(column.name, issue)}
    </>
  );

  const dateField = (column: PlateFieldColumn, look: ColumnLook, issue: string | undefined) => (
    <>
      <DateTimeField
        stored={row[column.name]}
        side={look.side ?? 'start'}
        readDate={actions.readDate}
        field={column.name}
        label={`${column.title}, fila ${number}`}
        issue={issue}
        describedBy={issue ? hintId(column.name, id) : undefined}
        clearButton
        onChange={(stored) => actions.onChange(id, { [column.name]: stored })}
      />
      {hint(column.name, issue)}
    </>
  );

  const statusField = (column: PlateFieldColumn) => {
    const active = row[column.name] === 'Active';
    return (
      <select
        data-field={column.name}
        aria-label={`${column.title}, fila ${number}`}
        class={active ? 'status-active' : 'status-inactive'}
        value={row[column.name]}
        onChange={(event) => actions.onChange(id, { [column.name]: event.currentTarget.value })}
      >
        {actions.statusOptions().map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    );
  };

  const cell = (column: PlateFieldColumn) => {
    const look = columnLooks[column.name] ?? {};
    const issue = row[`${column.name}Issue`];
    switch (column.kind) {
      case 'text':
        return textField(column, look, issue);
      case 'dateTime':
        return dateField(column, look, issue);
      case 'status':
        return statusField(column);
    }
  };

  return (
    <tr data-id={id} class={row.selected ? 'is-selected' : undefined}>
      <td class="col-check">
        <input
          type="checkbox"
          data-field="select"
          checked={row.selected}
          aria-label={`Seleccionar fila ${shownNumber}`}
          onChange={() => actions.onToggle(id)}
        />
      </td>
      <td class="col-no">
        {number}
        <ComparisonMark row={row} columns={columns} actions={actions} />
      </td>
      {columns.map((column) => (
        <td key={column.name} class={columnClass(column)}>
          {cell(column)}
        </td>
      ))}
      <td class="col-actions">
        <button
          type="button"
          class="ghost"
          aria-label={`Duplicar fila ${number}`}
          onClick={() => actions.onDuplicate(id)}
        >
          Duplicar
        </button>
        <button
          type="button"
          class="ghost danger"
          aria-label={`Borrar fila ${number}`}
          onClick={() => actions.onDelete(id)}
        >
          Borrar
        </button>
      </td>
    </tr>
  );
}

const markLabels: Record<string, string> = { added: 'Alta', changed: 'Cambio', conflict: 'Repetida' };

/** The row's mark while a comparison stands ("Alta", "Cambio"), the system's old values in its tooltip and description. */
function ComparisonMark({ row, columns, actions }: Pick<PlateTableRowProps, 'row' | 'columns' | 'actions'>) {
  const found = actions.comparisonOf?.(row.number);
  if (!found || found.mark === '') return null;
  const titles = new Map(columns.map((column) => [column.name as string, column.title]));
  const label = markLabels[found.mark];
  const detail = markDetail(found.mark, found.changes, titles);
  return (
    <span class={`compare-mark compare-${found.mark}`} title={`${label}: ${detail}`} data-mark={found.mark}>
      {label}
      <span class="visually-hidden"> ({detail})</span>
    </span>
  );
}

/** True when the two views of a row read alike: the same fields, messages and marks. */
function sameRowView(left: RowView, right: RowView): boolean {
  const leftKeys = Object.keys(left) as (keyof RowView)[];
  return (
    leftKeys.length === Object.keys(right).length && leftKeys.every((key) => key in right && left[key] === right[key])
  );
}

/**
 * The row, drawn again only when something it shows changed: after each
 * keystroke the list hands every drawn row anew, and most read the same.
 */
export class PlateTableRowWhenChanged extends Component<PlateTableRowProps> {
  shouldComponentUpdate(next: PlateTableRowProps): boolean {
    const { row, columns, shownNumber, actions } = this.props;
    return (
      next.shownNumber !== shownNumber ||
      next.actions !== actions ||
      next.columns !== columns ||
      !sameRowView(next.row, row)
    );
  }

  render(props: PlateTableRowProps) {
    return <PlateTableRow {...props} />;
  }
}
