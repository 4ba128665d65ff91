// Conversions between stored date-time texts ("2024-05-01 08:00:00") and the
// value of a local date-and-time field ("2024-05-01T08:00:00").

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
