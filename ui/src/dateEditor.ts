// Conversions between stored date-time texts ("2024-05-01 08:00:00"), the
// value form of a date-time field ("2024-05-01T08:00:00") and what the
// page's own date field shows and reads ("01/05/2024 08:00:00").

// The characters that trimming removes (U+0085 is not one of them).
const edgeWhiteSpace =
  /^[\u0009-\u000D\u0020\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+|[\u0009-\u000D\u0020\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+$/g;

export function trimText(text: string): string {
  return text.replace(edgeWhiteSpace, '');
}

/** The field's value for a stored start or end text; "" shows the field empty. */
export function toEditorValue(stored: string): string {
  const trimmed = trimText(stored);
  if (trimmed === '' || trimmed === '-') return '';
  return trimmed.replace(' ', 'T').slice(0, 19);
}

/** The stored text for a field's value; an empty value means no limit. */
export function fromEditorValue(value: string): string {
  if (value === '') return '';
  const text = value.replace('T', ' ');
  return text.length === 16 ? `${text}:00` : text;
}

/** Which bound a date is: a day alone starts at 00:00:00 or ends at 23:59:59. */
export type DateSide = 'start' | 'end';

/** What the date field shows for a stored text. */
export type DateDisplay = { kind: 'empty' } | { kind: 'date'; text: string } | { kind: 'unrecognised'; text: string };

const two = (value: number) => String(value).padStart(2, '0');
const four = (value: number) => String(value).padStart(4, '0');

function isRealDate(year: number, month: number, day: number): boolean {
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  return day <= daysInMonth(year, month);
}

/** The number of days of a month (1-12) of the proleptic Gregorian calendar. */
export function daysInMonth(year: number, month: number): number {
  if (month === 2) return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

function isRealTime(hours: number, minutes: number, seconds: number): boolean {
  return hours <= 23 && minutes <= 59 && seconds <= 59;
}

const editorValuePattern = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?$/;

/** How the field shows a stored text: "DD/MM/AAAA HH:MM:SS", empty (no limit), or the text as it is. */
export function dateDisplay(stored: string): DateDisplay {
  const value = toEditorValue(stored);
  if (value === '') return { kind: 'empty' };
  const parts = editorValuePattern.exec(value);
  if (parts) {
    const [year, month, day, hours, minutes] = parts.slice(1, 6).map(Number);
    const seconds = Number(parts[6] ?? 0);
    if (isRealDate(year, month, day) && isRealTime(hours, minutes, seconds)) {
      return {
        kind: 'date',
        text: `${two(day)}/${two(month)}/${four(year)} ${two(hours)}:${two(minutes)}:${two(seconds)}`,
      };
    }
  }
  return { kind: 'unrecognised', text: stored };
}

/** The field's value for a day of the calendar: its first second for a start, its last for an end. */
export function dayValue(year: number, month: number, day: number, side: DateSide): string {
  const time = side === 'start' ? '00:00:00' : '23:59:59';
  return `${four(year)}-${two(month)}-${two(day)}T${time}`;
}

/**
 * The core's date rule, the one an import reads start and end cells by: the
 * stored text for a date text ("1/5/2024", "01/05/2024 08:00", "2024-05-01
 * 08:00:05"; a day alone is the whole day), "" for an empty one or "-" (no
 * limit), null for any other text.
 */
export type DateRule = (text: string, side: DateSide) => string | null;

/** The field's value for a typed text: "" for no limit, null while the text is not a whole date. */
export function typedValue(typed: string, side: DateSide, readDate: DateRule): string | null {
  const stored = readDate(typed, side);
  return stored === null ? null : toEditorValue(stored);
}
