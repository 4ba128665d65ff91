// The page's own date-time field, the same on every system: it shows a
// stored date as "DD/MM/AAAA HH:MM:SS", an empty one as "Sin límite", and a
// text it cannot read as it is, marked. Typing is free, checked at each
// keystroke: a whole date is stored at once, anything else waits, and stays
// in the field, marked with its note, when the focus leaves, until it is
// fixed or Escape brings back the stored date. One Tab stop; its calendar
// opens with Alt+↓ or its button.
import { useCallback, useId, useRef, useState } from 'preact/hooks';
import { Calendar, type CalendarDay } from './Calendar';
import {
  type DateRule,
  type DateSide,
  dateDisplay,
  dayValue,
  fromEditorValue,
  toEditorValue,
  typedValue,
} from './dateEditor';

export const unrecognisedDateText = 'Fecha no reconocida: se exportará tal cual';
export const unreadableDateText = 'Fecha no válida: escribe DD/MM/AAAA HH:MM:SS, o Esc para volver a la anterior';

export interface DateTimeFieldProps {
  /** The stored text ("2024-05-01 08:00:00", "" or "-" for no limit, or any imported text). */
  stored: string;
  side: DateSide;
  /** How a typed text reads as a date: the core's rule. */
  readDate: DateRule;
  /** Called with the new stored text. */
  onChange: (stored: string) => void;
  /** The field's accessible name. */
  label: string;
  /** The name the table finds the field by. */
  field?: string;
  /** A validation message: marks the field and is its tooltip. */
  issue?: string;
  /** The id of the element that tells the field's message. */
  describedBy?: string;
  /** Shows the "—" button beside the field. */
  clearButton?: boolean;
}

function storedDay(stored: string): CalendarDay | null {
  const value = toEditorValue(stored);
  if (dateDisplay(stored).kind !== 'date') return null;
  return { year: Number(value.slice(0, 4)), month: Number(value.slice(5, 7)), day: Number(value.slice(8, 10)) };
}

export function DateTimeField(props: DateTimeFieldProps) {
  const { stored, side, readDate, onChange, label, field, issue, describedBy, clearButton } = props;
  const inputRef = useRef<HTMLInputElement>(null);
  // The text being typed (kept after the focus leaves while the field cannot
  // read it), the stored text it was typed over, and the stored text when
  // the focus came (Escape goes back to it).
  const [typedDraft, setDraft] = useState<string | null>(null);
  const typedOver = useRef<string | null>(stored);
  const original = useRef(stored);
  const [calendarOpen, setCalendarOpen] = useState(false);
  const [focused, setFocused] = useState(false);
  // A date stored meanwhile by another action (undo, "Fechas…") replaces a
  // text left unread, for good: it does not come back with the date it was typed over.
  if (typedDraft !== null && !focused && typedOver.current !== stored) typedOver.current = null;
  const draft = typedDraft !== null && (focused || typedOver.current === stored) ? typedDraft : null;

  const display = dateDisplay(stored);
  const shown = draft ?? (display.kind === 'empty' ? '' : display.text);
  const incomplete = draft !== null && typedValue(draft, side, readDate) === null;
  const unrecognised = draft === null && display.kind === 'unrecognised';

  const store = (text: string) => {
    if (text !== stored) onChange(text);
  };

  const onInput = (event: Event) => {
    const typed = (event.currentTarget as HTMLInputElement).value;
    setDraft(typed);
    const value = typedValue(typed, side, readDate);
    typedOver.current = value !== null ? fromEditorValue(value) : stored;
    if (value !== null) store(typedOver.current);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      store(original.current);
      setDraft(null);
    } else if ((event.altKey && event.key === 'ArrowDown') || event.key === 'F4') {
      event.preventDefault();
      event.stopPropagation();
      setCalendarOpen(true);
    }
  };

  const closeCalendar = useCallback((refocus: boolean) => {
    setCalendarOpen(false);
    if (refocus) inputRef.current?.focus();
  }, []);

  const pick = (text: string) => {
    store(text);
    setDraft(null);
    closeCalendar(true);
  };

  const classes = ['date-field', issue || incomplete ? 'has-error' : '', unrecognised ? 'is-unrecognised' : ''].filter(
    Boolean,
  );
  const note = incomplete ? unreadableDateText : unrecognised ? unrecognisedDateText : null;
  // A text not taken, left behind by the focus: the note shows under the field.
  const left = incomplete && !focused;
  const title = note ?? issue ?? shown;
  // The note is told to screen readers as well as shown as the tooltip.
  const noteId = useId();
  const describers = [describedBy, note && noteId].filter(Boolean).join(' ');

  return (
    <>
      <div class="date-cell">
        <input
          ref={inputRef}
          type="text"
          class={classes.join(' ')}
          data-field={field}
          aria-label={label}
          aria-describedby={describers || undefined}
          aria-invalid={issue || incomplete ? 'true' : undefined}
          title={title || undefined}
          value={shown}
          placeholder="Sin límite"
          autocomplete="off"
          spellcheck={false}
          onFocus={() => {
            // What Escape brings back: the date stored now, also under a text left unread.
            setFocused(true);
            original.current = stored;
            if (draft === null) setDraft(null);
          }}
          onBlur={() => {
            setFocused(false);
            // A whole date is stored already; a text the field cannot read stays, never replaced unseen.
            if (draft !== null && typedValue(draft, side, readDate) !== null) setDraft(null);
          }}
          onInput={onInput}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          class="ghost mini date-pick"
          tabIndex={-1}
          aria-label={`Calendario de ${label}`}
          title="Calendario (Alt+↓)"
          onClick={() => setCalendarOpen(!calendarOpen)}
        >
          ▾
        </button>
        {clearButton && (
          <button
            type="button"
            class="ghost mini"
            tabIndex={-1}
            aria-label={`Sin límite: ${label}`}
            title="Sin límite"
            onClick={() => pick('')}
          >
            —
          </button>
        )}
        {calendarOpen && inputRef.current && (
          <Calendar
            selected={storedDay(stored)}
            anchor={inputRef.current}
            onPick={({ year, month, day }) => pick(fromEditorValue(dayValue(year, month, day, side)))}
            onClear={() => pick('')}
            onClose={closeCalendar}
          />
        )}
      </div>
      {note && (
        <span id={noteId} class={left ? 'field-hint' : 'visually-hidden'}>
          {note}
        </span>
      )}
    </>
  );
}
