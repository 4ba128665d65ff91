// One row of the plate table, bound to its record by id: every field is
// edited in place and passed on at each change, with the row's validation
// messages under the fields they concern.
import type { RowChanges, RowView, StatusOption } from './plateList';
import { fromEditorValue, toEditorValue } from './dateEditor';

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

type DateField = 'start' | 'end';

function fieldClass(issue: string | undefined): string | undefined {
  return issue ? 'has-error' : undefined;
}

export function PlateTableRow({ row, shownNumber, actions }: PlateTableRowProps) {
  const { id } = row;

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

  const dateField = (name: DateField, issue?: string) => (
    <div class="date-cell">
      <input
        type="datetime-local"
        step={1}
        data-field={name}
        class={fieldClass(issue)}
        title={issue}
        value={toEditorValue(row[name])}
        onInput={(event) => actions.onChange(id, { [name]: fromEditorValue(event.currentTarget.value) })}
      />
      <button type="button" class="ghost mini" title="Sin límite" onClick={() => actions.onChange(id, { [name]: '' })}>
        —
      </button>
    </div>
  );

  const active = row.status === 'Active';
  return (
    <tr data-id={id} class={row.selected ? 'is-selected' : undefined}>
      <td class="col-check">
        <input
          type="checkbox"
          checked={row.selected}
          aria-label={`Seleccionar fila ${shownNumber}`}
          onChange={() => actions.onToggle(id)}
        />
      </td>
      <td class="col-no">{row.number}</td>
      <td>
        <input
          type="text"
          data-field="plate"
          class={fieldClass(row.plateIssue)}
          title={row.plateIssue}
          value={row.plate}
          placeholder="3339HMH"
          spellcheck={false}
          onInput={onPlateInput}
        />
        {row.plateIssue && <div class="field-hint">{row.plateIssue}</div>}
      </td>
      <td class="col-card">
        <input
          type="text"
          inputMode="numeric"
          data-field="card"
          class={fieldClass(row.cardIssue)}
          title={row.cardIssue}
          value={row.card}
          placeholder="1"
          onInput={onText('card')}
        />
        {row.cardIssue && <div class="field-hint">{row.cardIssue}</div>}
      </td>
      <td>
        <input type="text" value={row.owner} placeholder="Nombre" onInput={onText('owner')} />
      </td>
      <td class="col-date">{dateField('start')}</td>
      <td class="col-date">
        {dateField('end', row.endIssue)}
        {row.endIssue && <div class="field-hint">{row.endIssue}</div>}
      </td>
      <td class="col-status">
        <select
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
        <button type="button" class="ghost" onClick={() => actions.onDuplicate(id)}>
          Duplicar
        </button>
        <button type="button" class="ghost danger" onClick={() => actions.onDelete(id)}>
          Borrar
        </button>
      </td>
    </tr>
  );
}
