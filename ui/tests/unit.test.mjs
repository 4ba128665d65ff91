// Unit tests of the logic that lives in TypeScript: base names of paths, the
// date-time field conversions, the keys of the table's row elements, the
// byte stage that gathers the recovery copy's pieces and the core's load
// with its one retry and its reasons.
// ui/test.sh compiles the modules first; typed dates are read by the built
// core's rule (LPR_WASM_DIR).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';

const compiled = process.env.LPR_UNIT_DIR;
const wasmDir = process.env.LPR_WASM_DIR;
const { baseName } = await import(join(compiled, 'paths.js'));
const { toEditorValue, fromEditorValue, dateDisplay, typedValue, dayValue } = await import(
  join(compiled, 'dateEditor.js')
);
const { RowElementKeys } = await import(join(compiled, 'rowElementKeys.js'));
const { ByteStage } = await import(join(compiled, 'byteStage.js'));
const { escapeControlCharacters, failureReason, loadCore, reasonLimit } = await import(
  join(compiled, 'coreLoading.js')
);
const { default: createLprCore } = await import(pathToFileURL(join(wasmDir, 'lpr_page.mjs')).href);
const core = await createLprCore({
  instantiateWasm: (imports, receive) => {
    WebAssembly.instantiate(readFileSync(join(wasmDir, 'lpr_page.wasm')), imports).then(({ instance, module }) =>
      receive(instance, module),
    );
    return {};
  },
});
/** The page's date rule, as the list hands it to the date field. */
const readDate = (text, side) => core.readDateText(text, side === 'end');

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

test('typedValue: the date rule of imports gives the field value; a day alone is the whole day; null while incomplete', () => {
  const cases = [
    // typed                     start                    end
    ['01/05/2024 08:00:05', '2024-05-01T08:00:05', '2024-05-01T08:00:05'],
    ['1/5/2024 8:00', '2024-05-01T08:00:00', '2024-05-01T08:00:00'],
    ['1/2/2025 9:05', '2025-02-01T09:05:00', '2025-02-01T09:05:00'],
    [' 1-5-2024 ', '2024-05-01T00:00:00', '2024-05-01T23:59:59'],
    ['29.02.2024', '2024-02-29T00:00:00', '2024-02-29T23:59:59'],
    ['2024-05-01 08:00:00', '2024-05-01T08:00:00', '2024-05-01T08:00:00'],
    ['2024-05-01', '2024-05-01T00:00:00', '2024-05-01T23:59:59'],
    ['', '', ''],
    ['   ', '', ''],
    ['-', '', ''],
    ['29/02/2023', null, null],
    ['31/04/2024', null, null],
    ['01/05/2024 24:00', null, null],
    ['01/05/2024 08:0', null, null],
    ['01/05/24', null, null],
    // One separator twice, one space before the time, years from 1900.
    ['1/5-2024', null, null],
    ['01/05/2024  08:00', null, null],
    ['01/05/2024T08:00', null, null],
    ['01/01/1899', null, null],
  ];
  for (const [typed, start, end] of cases) {
    assert.equal(typedValue(typed, 'start', readDate), start, `${typed} (start)`);
    assert.equal(typedValue(typed, 'end', readDate), end, `${typed} (end)`);
  }
  assert.equal(dayValue(2024, 12, 31, 'end'), '2024-12-31T23:59:59');
});

test('stored texts shown and typed back give the same stored text; unread ones are shown as they are', () => {
  const cases = [
    // stored                    kind             shown
    ['2024-05-01 08:00:00', 'date', '01/05/2024 08:00:00'],
    ['1900-01-01 00:00:00', 'date', '01/01/1900 00:00:00'],
    ['0001-01-01 00:00:00', 'date', '01/01/0001 00:00:00'],
    ['-', 'empty', ''],
    ['', 'empty', ''],
    ['15/03/2024', 'unrecognised', '15/03/2024'],
    ['2024-13-01 00:00:00', 'unrecognised', '2024-13-01 00:00:00'],
    [' 45000 ', 'unrecognised', ' 45000 '],
  ];
  for (const [stored, kind, shown] of cases) {
    const display = dateDisplay(stored);
    assert.equal(display.kind, kind, stored);
    assert.equal(display.text ?? '', shown, stored);
    // The import's rule reads years from 1900: an earlier one is shown, and typed again waits.
    const typedBack = stored < '1900' ? null : stored;
    if (kind === 'date')
      assert.equal(fromEditorValue(typedValue(shown, 'start', readDate) ?? '') || null, typedBack, stored);
    if (kind === 'empty') assert.equal(fromEditorValue(typedValue(shown, 'start', readDate)), '', stored);
  }
});

test('RowElementKeys: rows keep their elements; new rows take freed ones only where nothing moves', () => {
  const rows = (from, to) => Array.from({ length: to - from }, (_, index) => `r${from + index}`);
  const cases = [
    // drawn before, focused row, drawn now, element of each row now (by the row that had it before, or "new")
    [rows(0, 4), null, rows(10, 14), ['r0', 'r1', 'r2', 'r3']], // a new order: every element updated in place
    [rows(0, 4), null, rows(2, 6), ['r2', 'r3', 'new', 'new']], // scrolled down: the top ones go
    [rows(2, 6), null, rows(0, 4), ['new', 'new', 'r2', 'r3']], // scrolled up
    [rows(0, 4), 'r1', ['r1', ...rows(10, 13)], ['r1', 'r2', 'r3', 'new']], // the focused row stays, the rest follow it
    [rows(0, 4), 'r9', rows(10, 14), ['r0', 'r1', 'r2', 'r3']],
    [rows(0, 4), 'r0', rows(10, 14), ['r1', 'r2', 'r3', 'new']], // the focused row went: its element is not passed on
    [rows(0, 4), null, ['r3', 'x', 'r0'], ['r3', 'new', 'r0']], // kept rows out of order: no freed element between them
    [rows(0, 4), null, ['r10', 'r2', 'r11', 'r12'], ['r0', 'r2', 'r3', 'new']],
  ];
  for (const [before, focused, now, expected] of cases) {
    const keys = new RowElementKeys();
    const old = new Map(before.map((id, index) => [keys.assign(before, null)[index], id]));
    const got = keys.assign(now, focused).map((key) => old.get(key) ?? 'new');
    assert.deepEqual(got, expected, `${before} -> ${now} (focus ${focused})`);
  }
});

test('RowElementKeys: over many redraws keys stay unique and elements keep their order', () => {
  const keys = new RowElementKeys();
  let seed = 7;
  const random = (limit) => (seed = (seed * 1103515245 + 12345) % 2147483648) % limit;
  let drawn = [];
  let placeOf = new Map();
  for (let step = 0; step < 2000; step++) {
    const start = random(60);
    const now = Array.from({ length: 1 + random(25) }, (_, index) => `r${start + index}`);
    const focused = random(3) === 0 && drawn.length ? drawn[random(drawn.length)] : null;
    const before = new Map(drawn.map((id) => [id, placeOf.get(id)]));
    const result = keys.assign(now, focused);
    assert.equal(new Set(result).size, result.length, 'unique keys');
    // Rows drawn before keep their keys; the focused row's key goes to no other row.
    now.forEach((id, index) => before.has(id) && assert.equal(result[index], before.get(id).key));
    if (focused && !now.includes(focused)) assert.ok(!result.includes(before.get(focused).key), 'focused key kept');
    // Elements drawn before appear in their earlier order (rows here never change order).
    const places = result
      .map((key) => [...before.values()].find((entry) => entry.key === key)?.place)
      .filter((place) => place !== undefined);
    assert.deepEqual(
      places,
      [...places].sort((a, b) => a - b),
      'no element moves',
    );
    drawn = now;
    placeOf = new Map(now.map((id, index) => [id, { key: result[index], place: index }]));
  }
});

test('ByteStage gives back the pieces appended since the last take, in order, across growth', () => {
  const bytes = (text) => new TextEncoder().encode(text);
  const cases = [
    // room  takes: pieces appended before each take
    [4, [['ab', 'cd']]],
    [4, [['abc', 'defgh', ''], ['i']]],
    [
      1,
      [
        ['', ''],
        ['x'.repeat(10), 'yz'],
      ],
    ],
    [8, [[], ['línea\n', 'ñ'], ['12345678']]],
  ];
  for (const [room, takes] of cases) {
    const stage = new ByteStage(room);
    for (const pieces of takes) {
      for (const piece of pieces) stage.append(bytes(piece));
      assert.equal(stage.size, bytes(pieces.join('')).length);
      assert.deepEqual(new TextDecoder().decode(stage.take()), pieces.join(''), `${room}: ${pieces}`);
      assert.equal(stage.size, 0);
    }
  }
});

test("ByteStage: a taken view is the stage's own room, used again by the next append", () => {
  const stage = new ByteStage(4);
  stage.append(new Uint8Array([1, 2]));
  const taken = stage.take();
  stage.append(new Uint8Array([9]));
  assert.deepEqual([...taken], [9, 2]);
});

test('escapeControlCharacters writes C0, DEL and C1 controls as \\xHH, as the core does', () => {
  const cases = [
    ['Load failed', 'Load failed'],
    ['a\nb\tc\u0000', 'a\\x0Ab\\x09c\\x00'],
    ['\u001b[2J\u0007', '\\x1B[2J\\x07'],
    ['\u007f\u0085\u009f\u00a0ñ', '\\x7F\\x85\\x9F\u00a0ñ'],
    ['', ''],
  ];
  for (const [text, escaped] of cases) assert.equal(escapeControlCharacters(text), escaped, JSON.stringify(text));
});

test("failureReason: the glue's first line and the rejection, short, escaped, without the glue's advice", () => {
  const aborted = new WebAssembly.RuntimeError(
    'Aborted(both async and sync fetching of the wasm failed). Build with -s ASSERTIONS=1 for more info.',
  );
  const cases = [
    // failure, glue lines, reason
    [new TypeError('Load failed'), [], 'TypeError: Load failed'],
    ['refused', [], 'refused'],
    [undefined, [], 'unknown failure'],
    [
      aborted,
      ['wasm streaming compile failed: TypeError: bad status', 'falling back to ArrayBuffer instantiation'],
      'wasm streaming compile failed: TypeError: bad status; RuntimeError: Aborted(both async and sync fetching of the wasm failed)',
    ],
    // The abort's own line repeats what it rejects with: said once.
    [
      aborted,
      ['Aborted(both async and sync fetching of the wasm failed)'],
      'RuntimeError: Aborted(both async and sync fetching of the wasm failed)',
    ],
    [new Error('línea\nuna\u001b'), [], 'Error: línea\\x0Auna\\x1B'],
  ];
  for (const [failure, glueLines, reason] of cases) assert.equal(failureReason(failure, glueLines), reason);
  const long = failureReason(new Error('x'.repeat(1000)));
  assert.equal(long.length, reasonLimit);
  assert.equal(long, `Error: ${'x'.repeat(reasonLimit - 8)}…`);
  // A reason is already in its final form: read again, it stays as it is.
  assert.equal(failureReason(long), long);
});

test('loadCore: once more after a failure; every failure reported; the last reason rejected', async () => {
  const core = { name: 'core' };
  const failed = (load) => `glue line of load ${load}; TypeError: Load failed (${load})`;
  const cases = [
    // outcomes of the loads (true: loads), reports, result
    [[true], [], core],
    [[false, true], [failed(1)], core],
    [[false, false, true], [failed(1), failed(2)], failed(2)],
  ];
  for (const [outcomes, reports, result] of cases) {
    const reported = [];
    let calls = 0;
    // Each load has its glue lines of its own: the first load's are not the second's.
    const create = async (note) => {
      calls += 1;
      if (outcomes[calls - 1]) return core;
      note(`glue line of load ${calls}`);
      throw new TypeError(`Load failed (${calls})`);
    };
    const loaded = await loadCore(create, (reason) => reported.push(reason)).catch((reason) => reason);
    assert.equal(loaded, result);
    assert.deepEqual(reported, reports);
    assert.equal(calls, Math.min(outcomes.length, 2));
  }
});
