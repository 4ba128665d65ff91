// One row of the plate table, bound to its record by id: every field is
// edited in place and passed on at each change, with the row's validation
// messages under the fields they concern. Each field is named by its column
// and the row's number, and its message is tied to it; Escape in a field
// brings back the text it had when it took the focus.
import { Component } from 'preact';
import { useRef } from 'preact/hooks';
import type { RowChanges, RowView, StatusOption } from './plateList';
import { DateTimeField } from './DateTimeField';

export interface RowActions {
  onChange: (id: string, changes: RowChanges) => void;
  onToggle: (id: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
  /** Upper-cases a text with the full, locale-independent case mapping. */
  upperCase: (text: string) => string;
  /** The status drop-down's options, in their order. */
  statusOptions: () => StatusOption[];
}

export interface PlateTableRowProps {
  row: RowView;
  /** 1-based position among the shown rows. */
  shownNumber: number;
  actions: RowActions;
}

type TextField = 'plate' | 'card' | 'owner';

function fieldClass(issue: string | undefined): string | undefined {
  return issue ? 'has-error' : undefined;
}

/** The id of a row's hint line for a field. */
const hintId = (field: string, id: string) => `hint-${field}-${id}`;

export function PlateTableRow({ row, shownNumber, actions }: PlateTableRowProps) {
  const { id, number } = row;
  // The text of each field when it took the focus.
  const before = useRef<Partial<Record<TextField, string>>>({});

  // The whole text upper-cased; the caret stays after what the user typed.
  const onPlateInput = (event: Event) => {
    const field = event.currentTarget as HTMLInputElement;
    const typed = field.value;
    const upper = actions.upperCase(typed);
    if (upper !== typed) {
      const caret = field.selectionStart ?? typed.length;
      const caretAfter = actions.upperCase(typed.slice(0, caret)).length;
      field.value = upper;
      field.setSelectionRange(caretAfter, caretAfter);
    }
    actions.onChange(id, { plate: upper });
  };

  const onText = (name: 'card' | 'owner') => (event: Event) =>
    actions.onChange(id, { [name]: (event.currentTarget as HTMLInputElement).value });

  // Focus and Escape of the text fields.
  const editing = (name: TextField) => ({
    onFocus: () => (before.current[name] = row[name]),
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const earlier = before.current[name];
      event.preventDefault();
      if (earlier !== undefined && earlier !== row[name]) actions.onChange(id, { [name]: earlier });
    },
  });

  const textField = (name: TextField, column: string, issue: string | undefined, extra: Record<string, unknown>) => (
    <>
      <input
        type="text"
        data-field={name}
        class={fieldClass(issue)}
        aria-label={`${column}, fila ${number}`}
        aria-invalid={issue ? 'true' : undefined}
        aria-describedby={issue ? hintId(name, id) : undefined}
        title={issue}
        data-tip={issue}
        value={row[name]}
        {...extra}
        {...editing(name)}
      />
      {issue && (
        <div class="field-hint" id={hintId(name, id)}>
          {issue}
        </div>
      )}
    </>
  );

  const active = row.status === 'Active';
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
      <td class="col-no">{number}</td>
      <td class="col-plate">
        {textField('plate', 'Matrícula', row.plateIssue, {
          spellcheck: false,
          onInput: onPlateInput,
        })}
      </td>
      <td class="col-card">
        {textField('card', 'Tarjeta', row.cardIssue, {
          inputMode: 'numeric',
          onInput: onText('card'),
        })}
      </td>
      <td>{textField('owner', 'Propietario', undefined, { onInput: onText('owner') })}</td>
      <td class="col-date">
        <DateTimeField
          stored={row.start}
          side="start"
          field="start"
          label={`Inicio, fila ${number}`}
          clearButton
          onChange={(start) => actions.onChange(id, { start })}
        />
      </td>
      <td class="col-date">
        <DateTimeField
          stored={row.end}
          side="end"
          field="end"
          label={`Fin, fila ${number}`}
          issue={row.endIssue}
          describedBy={row.endIssue ? hintId('end', id) : undefined}
          clearButton
          onChange={(end) => actions.onChange(id, { end })}
        />
        {row.endIssue && (
          <div class="field-hint" id={hintId('end', id)}>
            {row.endIssue}
          </div>
        )}
      </td>
      <td class="col-status">
        <select
          data-field="status"
          aria-label={`Estado, fila ${number}`}
          class={active ? 'status-active' : 'status-inactive'}
          value={row.status}
          onChange={(event) => actions.onChange(id, { status: event.currentTarget.value })}
        >
          {actions.statusOptions().map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </td>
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

const rowFields = [
  'id',
  'number',
  'plate',
  'card',
  'owner',
  'start',
  'end',
  'status',
  'selected',
  'plateIssue',
  'cardIssue',
  'endIssue',
] as const;

/**
 * The row, drawn again only when something it shows changed: after each
 * keystroke the list hands every drawn row anew, and most read the same.
 */
export class PlateTableRowWhenChanged extends Component<PlateTableRowProps> {
  shouldComponentUpdate(next: PlateTableRowProps): boolean {
    const { row, shownNumber, actions } = this.props;
    return (
      next.shownNumber !== shownNumber ||
      next.actions !== actions ||
      rowFields.some((field) => next.row[field] !== row[field])
    );
  }

  render(props: PlateTableRowProps) {
    return <PlateTableRow {...props} />;
  }
}
