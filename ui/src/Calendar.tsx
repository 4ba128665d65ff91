// The date field's calendar: a month of day buttons in Spanish, Monday
// first, floating under its field. Arrow keys move the day (across months),
// Enter picks it, Escape closes; it closes too when the page scrolls or the
// focus leaves it.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { daysInMonth } from './dateEditor';

const monthNames = [
  'enero',
  'febrero',
  'marzo',
  'abril',
  'mayo',
  'junio',
  'julio',
  'agosto',
  'septiembre',
  'octubre',
  'noviembre',
  'diciembre',
];
const weekdays: [string, string][] = [
  ['L', 'lunes'],
  ['M', 'martes'],
  ['X', 'miércoles'],
  ['J', 'jueves'],
  ['V', 'viernes'],
  ['S', 'sábado'],
  ['D', 'domingo'],
];

export interface CalendarDay {
  year: number;
  /** 1-12. */
  month: number;
  day: number;
}

export interface CalendarProps {
  /** The field's day, if it holds a date; else the calendar opens on today. */
  selected: CalendarDay | null;
  /** The element the calendar opens under. */
  anchor: HTMLElement;
  onPick: (day: CalendarDay) => void;
  onClear: () => void;
  /** Closed without a pick; `refocus` when the field should take the keyboard again. */
  onClose: (refocus: boolean) => void;
}

/** The same day moved by a number of days, across months and years. */
function moved(day: CalendarDay, by: number): CalendarDay {
  const date = new Date(day.year, day.month - 1, day.day + by);
  return { year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate() };
}

function today(): CalendarDay {
  const now = new Date();
  return { year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() };
}

export function Calendar({ selected, anchor, onPick, onClear, onClose }: CalendarProps) {
  const [focused, setFocused] = useState(() => selected ?? today());
  const boxRef = useRef<HTMLDivElement>(null);
  const place = anchor.getBoundingClientRect();
  // Under the field, or above it when the window has no room below.
  const below = place.bottom + 300 < window.innerHeight;
  const style = {
    left: `${Math.max(4, Math.min(place.left, window.innerWidth - 280))}px`,
    top: below ? `${place.bottom + 4}px` : undefined,
    bottom: below ? undefined : `${window.innerHeight - place.top + 4}px`,
  };

  useLayoutEffect(() => {
    boxRef.current?.querySelector<HTMLElement>('[data-focused]')?.focus();
  }, [focused]);

  useEffect(() => {
    const close = () => onClose(false);
    window.addEventListener('scroll', close, true);
    window.addEventListener('resize', close);
    return () => {
      window.removeEventListener('scroll', close, true);
      window.removeEventListener('resize', close);
    };
  }, [onClose]);

  const onKeyDown = (event: KeyboardEvent) => {
    const steps: Record<string, number> = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose(true);
    } else if (event.key in steps && (event.target as HTMLElement).dataset.day) {
      event.preventDefault();
      event.stopPropagation();
      setFocused(moved(focused, steps[event.key]));
    } else if (event.key === 'Enter') {
      // Handled by the focused button itself; kept from the table's row moves.
      event.stopPropagation();
    }
  };

  const onFocusOut = (event: FocusEvent) => {
    const next = event.relatedTarget as Node | null;
    if (!next || (!boxRef.current?.contains(next) && next !== anchor)) onClose(false);
  };

  const { year, month } = focused;
  const lead = (new Date(year, month - 1, 1).getDay() + 6) % 7; // Monday first
  const count = daysInMonth(year, month);
  const cells: (number | null)[] = [...Array(lead).fill(null), ...Array.from({ length: count }, (_, at) => at + 1)];
  const weeks: (number | null)[][] = [];
  for (let at = 0; at < cells.length; at += 7) weeks.push(cells.slice(at, at + 7));
  const monthBy = (by: number) => {
    const first = new Date(year, month - 1 + by, 1);
    const next = { year: first.getFullYear(), month: first.getMonth() + 1, day: 1 };
    setFocused({ ...next, day: Math.min(focused.day, daysInMonth(next.year, next.month)) });
  };

  return (
    <div
      class="calendar"
      role="dialog"
      aria-label="Calendario"
      ref={boxRef}
      style={style}
      onKeyDown={onKeyDown}
      onFocusOut={onFocusOut}
    >
      <div class="calendar-head">
        <button type="button" class="ghost mini" aria-label="Mes anterior" onClick={() => monthBy(-1)}>
          ‹
        </button>
        <span aria-live="polite">
          {monthNames[month - 1]} {year}
        </span>
        <button type="button" class="ghost mini" aria-label="Mes siguiente" onClick={() => monthBy(1)}>
          ›
        </button>
      </div>
      <table>
        <thead>
          <tr>
            {weekdays.map(([short, name]) => (
              <th key={name} scope="col">
                <abbr title={name}>{short}</abbr>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {weeks.map((week, row) => (
            <tr key={row}>
              {week.map((day, column) =>
                day === null ? (
                  <td key={column} />
                ) : (
                  <td key={column}>
                    <button
                      type="button"
                      data-day={day}
                      data-focused={day === focused.day ? '' : undefined}
                      tabIndex={day === focused.day ? 0 : -1}
                      aria-label={`${day} de ${monthNames[month - 1]} de ${year}`}
                      aria-pressed={
                        selected && day === selected.day && month === selected.month && year === selected.year
                          ? 'true'
                          : undefined
                      }
                      onClick={() => onPick({ year, month, day })}
                    >
                      {day}
                    </button>
                  </td>
                ),
              )}
            </tr>
          ))}
        </tbody>
      </table>
      <button type="button" class="calendar-clear" onClick={onClear}>
        Sin límite
      </button>
    </div>
  );
}
