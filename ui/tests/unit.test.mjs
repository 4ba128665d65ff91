// Unit tests of the logic that lives in TypeScript: base names of paths and
// the date-time field conversions. ui/test.sh compiles the modules first.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

const compiled = process.env.LPR_UNIT_DIR;
const { baseName } = await import(join(compiled, 'paths.js'));
const { toEditorValue, fromEditorValue } = await import(join(compiled, 'dateEditor.js'));

test('baseName keeps what follows the last "/" or "\\"', () => {
  const cases = [
    // path                          base name
    ['C:\\Datos\\plantilla.xlsx', 'plantilla.xlsx'],
    ['/home/ana/lista.csv', 'lista.csv'],
    ['C:\\Datos/mixto\\final.xls', 'final.xls'],
    ['dir/sub\\', ''],
    ['solo.csv', 'solo.csv'],
    ['', ''],
  ];
  for (const [path, expected] of cases) assert.equal(baseName(path), expected, path);
});

test('toEditorValue: stored text to the date-time field value', () => {
  const cases = [
    // stored                          field value
    ['2024-05-01 08:00:00', '2024-05-01T08:00:00'],
    ['2024-05-01T08:00', '2024-05-01T08:00'],
    ['2024-05-01 08:00:00.123', '2024-05-01T08:00:00'],
    ['\u00a0 2024-05-01 08:00:00 \u3000', '2024-05-01T08:00:00'],
    ['2024-05-01 8:00 x', '2024-05-01T8:00 x'],
    ['-', ''],
    [' - ', ''],
    ['', ''],
    ['   ', ''],
    ['\u0085-', '\u0085-'],
  ];
  for (const [stored, expected] of cases) assert.equal(toEditorValue(stored), expected, JSON.stringify(stored));
});

test('fromEditorValue: field value to stored text, seconds added when missing', () => {
  const cases = [
    // field value                     stored
    ['2024-05-01T08:00', '2024-05-01 08:00:00'],
    ['2024-05-01T08:00:05', '2024-05-01 08:00:05'],
    ['2024-05-01T08:00:05.5', '2024-05-01 08:00:05.5'],
    ['', ''],
  ];
  for (const [value, expected] of cases) assert.equal(fromEditorValue(value), expected, value);
});
