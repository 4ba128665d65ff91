// End-to-end tests of list editing in the built page, in headless Chromium:
// undo and redo, changes to the selected rows, sorting, adding a second file,
// copy and paste with spreadsheet applications, the problem-rows filter with
// F8, and the keyboard walk through a long, partly drawn table.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { fixture, useServedPage } from './served_page.mjs';

const plateFields = 'tbody input[data-field="plate"]';

const served = useServedPage();

async function openPage() {
  const page = await served.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // Playwright turns on its interception of file choosers when the first
  // listener comes, without waiting for the browser to take it; a key press
  // right after waitForEvent('filechooser') could open the chooser first,
  // unseen. A standing listener turns it on before the page is loaded.
  page.on('filechooser', () => {});
  await page.goto(served.address);
  await page.waitForSelector('.app:not([aria-busy])');
  page.errors = errors;
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'no script errors');
  await page.close();
}

const bannerText = (page) => page.locator('.banner span').first().textContent();
const statsText = async (page) => (await page.locator('.stats').innerText()).replace(/\s+/g, ' ').trim();
const plates = (page) => page.locator(plateFields).evaluateAll((all) => all.map((field) => field.value));
const numbers = (page) => page.locator('tbody .col-no').allTextContents();
const selectedNumbers = (page) => page.locator('tbody tr.is-selected .col-no').allTextContents();
const statuses = (page) => page.locator('tbody select').evaluateAll((all) => all.map((field) => field.value));
const button = (page, text) => page.locator(`.toolbar button:text-is("${text}")`);

/** Drops a file on the window (with Shift held when `shift`) and waits for the banner to change. */
async function dropFile(page, name, bytes, { shift = false } = {}) {
  const old = await page.evaluate(() => document.querySelector('.banner span')?.textContent ?? '');
  await page.evaluate(
    ({ name, bytes, shift }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      document
        .querySelector('.app')
        .dispatchEvent(
          new DragEvent('drop', { dataTransfer: transfer, shiftKey: shift, bubbles: true, cancelable: true }),
        );
    },
    { name, bytes: [...bytes], shift },
  );
  await page.waitForFunction((old) => (document.querySelector('.banner span')?.textContent ?? '') !== old, old);
}

const template = readFileSync(fixture('plantilla.csv'));

/** A clipboard event with the given text (paste) or an empty clipboard (copy, cut); returns what was put on it. */
function clipboard(page, type, text = '') {
  return page.evaluate(
    ({ type, text }) => {
      const data = new DataTransfer();
      if (text) data.setData('text/plain', text);
      const event = new ClipboardEvent(type, { clipboardData: data, bubbles: true, cancelable: true });
      (document.activeElement ?? document.body).dispatchEvent(event);
      return { text: data.getData('text/plain'), handled: event.defaultPrevented };
    },
    { type, text },
  );
}

/** Moves the focus out of every field. */
const blur = (page) => page.evaluate(() => document.activeElement?.blur());

describe('undo and redo', () => {
  test('buttons follow the history; typing in one field is one step; Ctrl+Z outside fields only', async () => {
    const page = await openPage();
    assert.equal(await button(page, 'Deshacer').isDisabled(), true);
    assert.equal(await button(page, 'Rehacer').isDisabled(), true);
    assert.match(await button(page, 'Deshacer').getAttribute('title'), /Ctrl\/⌘\+Z/);
    await page.click('button:text-is("Añadir fila")');
    const plate = page.locator(plateFields).first();
    await plate.pressSequentially('abc');
    await page.locator('tbody input[data-field="owner"]').first().pressSequentially('Ana');
    assert.equal(await button(page, 'Deshacer').isEnabled(), true);
    // Inside a text field, Ctrl+Z is the field's own: the list is not undone.
    await page.fill('.search', 'zz');
    await page.keyboard.press('Control+z');
    assert.equal(await statsText(page), '1 matrícula 1 activa Sin exportar');
    assert.equal(await plate.inputValue(), 'ABC');
    assert.equal(await page.locator('tbody input[data-field="owner"]').first().inputValue(), 'Ana');
    await page.fill('.search', '');
    await blur(page);
    await page.keyboard.press('Control+z');
    assert.equal(await page.locator('tbody input[data-field="owner"]').first().inputValue(), '');
    assert.equal(await plate.inputValue(), 'ABC');
    await page.click('.toolbar button:text-is("Deshacer")');
    assert.equal(await plate.inputValue(), '');
    await page.keyboard.press('Meta+z');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    assert.equal(await button(page, 'Deshacer').isDisabled(), true);
    // Redo: Ctrl+Y, Ctrl+Shift+Z and the button.
    await page.keyboard.press('Control+y');
    assert.equal(await statsText(page), '1 matrícula 1 activa Sin exportar');
    await page.keyboard.press('Control+Shift+Z');
    assert.equal(await page.locator(plateFields).first().inputValue(), 'ABC');
    await page.click('.toolbar button:text-is("Rehacer")');
    assert.equal(await page.locator('tbody input[data-field="owner"]').first().inputValue(), 'Ana');
    assert.equal(await button(page, 'Rehacer').isDisabled(), true);
    await closePage(page);
  });

  test('undo across an import, and "Sin exportar" clear exactly at the exported revision', async () => {
    const page = await openPage();
    await dropFile(page, 'primera.csv', template);
    await page.locator(plateFields).first().fill('EDITADA');
    await blur(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Control+s')]);
    await download.path();
    assert.equal(await statsText(page), '3 matrículas 2 activas primera.csv');
    await dropFile(page, 'segunda.csv', Buffer.from('Matrícula,Tarjeta\n7777ZZZ,1\n'));
    assert.equal(await statsText(page), '1 matrícula 1 activa segunda.csv');
    await page.keyboard.press('Control+z');
    assert.deepEqual(await plates(page), ['EDITADA', '5678XYZ', '9012DEF']);
    assert.equal(await statsText(page), '3 matrículas 2 activas primera.csv');
    await page.keyboard.press('Control+z');
    assert.deepEqual(await plates(page), ['1234ABC', '5678XYZ', '9012DEF']);
    assert.equal(await statsText(page), '3 matrículas 2 activas primera.csv Sin exportar');
    await page.keyboard.press('Control+y');
    assert.equal(await statsText(page), '3 matrículas 2 activas primera.csv');
    await closePage(page);
  });

  test('a new change clears redo; "Nueva lista" and deletions are undone', async () => {
    const page = await openPage();
    await dropFile(page, 'lista.csv', template);
    await page.check('tbody tr >> nth=0 >> input[type="checkbox"]');
    await page.check('tbody tr >> nth=2 >> input[type="checkbox"]');
    await page.click('button:text-is("Borrar seleccionadas")');
    assert.deepEqual(await plates(page), ['5678XYZ']);
    await page.click('.toolbar button:text-is("Deshacer")');
    assert.deepEqual(await plates(page), ['1234ABC', '5678XYZ', '9012DEF']);
    assert.deepEqual(await selectedNumbers(page), ['1', '3']);
    assert.equal(await button(page, 'Rehacer').isEnabled(), true);
    await page.click('button:text-is("Añadir fila")');
    assert.equal(await button(page, 'Rehacer').isDisabled(), true);
    page.on('dialog', (dialog) => void dialog.accept());
    await page.click('button:text-is("Nueva lista")');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    await page.click('.toolbar button:text-is("Deshacer")');
    assert.equal(await statsText(page), '4 matrículas 3 activas lista.csv Sin exportar');
    await closePage(page);
  });
});

describe('changes to the selected rows', () => {
  test('"Activar" and "Desactivar" on a filtered view change only the selected rows, in one step', async () => {
    const page = await openPage();
    await dropFile(page, 'lista.csv', template);
    for (let index = 0; index < 3; index++) await page.click('button:text-is("Añadir fila")');
    assert.equal(await button(page, 'Activar').isDisabled(), false);
    await page.check('thead input[type="checkbox"]');
    await page.uncheck('thead input[type="checkbox"]');
    assert.equal(await button(page, 'Activar').isDisabled(), true);
    // Rows 1 and 3 match the search; selecting all selects only them.
    await page.fill('.search', 'a');
    await page.fill('.search', '1234');
    await page.check('thead input[type="checkbox"]');
    await page.fill('.search', '');
    await page.fill('.search', 'E');
    await page.check('thead input[type="checkbox"]');
    const shown = await numbers(page);
    await page.click('.toolbar button:text-is("Desactivar")');
    await page.fill('.search', '');
    const expected = ['Active', 'Inactive', 'Active', 'Active', 'Active', 'Active'].map((status, index) =>
      shown.includes(String(index + 1)) ? 'Inactive' : status,
    );
    assert.deepEqual(await statuses(page), expected);
    // The banner says what changed, counting only the rows that did.
    const before = ['Active', 'Inactive', 'Active', 'Active', 'Active', 'Active'];
    const changed = expected.filter((status, index) => status !== before[index]);
    assert.equal(await bannerText(page), `${changed.length} filas desactivadas`);
    await page.click('.toolbar button:text-is("Deshacer")');
    assert.equal(await bannerText(page), `Deshecho: desactivar ${changed.length} filas`);
    assert.deepEqual(await statuses(page), ['Active', 'Inactive', 'Active', 'Active', 'Active', 'Active']);
    await page.click('.toolbar button:text-is("Rehacer")');
    assert.equal(await bannerText(page), `Rehecho: desactivar ${changed.length} filas`);
    await page.click('.toolbar button:text-is("Deshacer")');
    await page.check('thead input[type="checkbox"]');
    await page.click('.toolbar button:text-is("Desactivar")');
    assert.equal(await bannerText(page), '5 filas desactivadas');
    await page.click('.toolbar button:text-is("Activar")');
    assert.equal(await bannerText(page), '6 filas activadas');
    await page.click('.toolbar button:text-is("Activar")');
    assert.equal(await bannerText(page), 'Las filas seleccionadas ya estaban activas.');
    assert.equal(await statsText(page), '6 matrículas 6 activas lista.csv Sin exportar');
    await closePage(page);
  });

  test('"Fechas…" sets the end of the selected rows and clears their start, in one step', async () => {
    const page = await openPage();
    await dropFile(page, 'lista.csv', template);
    await page.check('tbody tr >> nth=0 >> input[type="checkbox"]');
    await page.check('tbody tr >> nth=1 >> input[type="checkbox"]');
    await page.click('button:text-is("Fechas…")');
    assert.equal(await page.locator('.dates-dialog strong').textContent(), 'Fechas de 2 filas seleccionadas');
    // Nothing to apply until a side changes; a side given no date yet cannot be applied.
    assert.equal(await page.locator('.dates-dialog button:text-is("Aplicar")').isEnabled(), false);
    await page.check('.dates-dialog fieldset:has-text("Fin") label:has-text("Poner la fecha") input');
    assert.equal(await page.locator('.dates-dialog button:text-is("Aplicar")').isEnabled(), false);
    await page.check('.dates-dialog fieldset:has-text("Inicio") label:has-text("Dejar sin límite") input');
    await page.fill('.dates-dialog input[aria-label="Fin: fecha"]', '31/01/2030 18:30');
    await page.click('.dates-dialog button:text-is("Aplicar")');
    assert.equal(await page.locator('.dates-dialog').count(), 0);
    assert.equal(await bannerText(page), 'Fechas cambiadas en 2 filas');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:text-is("Exportar CSV")')]);
    const csv = readFileSync(await download.path(), 'utf8').split('\r\n');
    assert.equal(csv[1], '1,1234ABC,1,Ana López,-,2030-01-31 18:30:00,Active');
    assert.equal(csv[2], '2,5678XYZ,2,"Garaje ""Sur"", plaza 4",-,2030-01-31 18:30:00,Inactive');
    assert.equal(csv[3], '3,9012DEF,3,Taller Norte,01/05/24 08:00,-,Active');
    await page.click('.toolbar button:text-is("Deshacer")');
    assert.equal(await bannerText(page), 'Deshecho: cambiar las fechas de 2 filas');
    assert.equal(await page.locator('tbody tr >> nth=0 >> .date-field').first().inputValue(), '01/05/2024 08:00:00');
    // Cancelling changes nothing.
    await page.click('button:text-is("Fechas…")');
    await page.fill('.dates-dialog input[aria-label="Fin: fecha"]', '01/01/2031');
    await page.click('.dates-dialog button:text-is("Cancelar")');
    assert.equal(await button(page, 'Rehacer').isEnabled(), true);
    await closePage(page);
  });
});

describe('keys on the rows', () => {
  test('Supr deletes the selected rows, asking for hidden ones as the button does; Ctrl+A selects the shown rows', async () => {
    const page = await openPage();
    const questions = [];
    page.on('dialog', (dialog) => {
      questions.push(dialog.message());
      void (page.answer ? dialog.accept() : dialog.dismiss());
    });
    await dropFile(page, 'lista.csv', template);
    // Ctrl+A outside a field: every shown row; inside a field it selects the field's text.
    await page.fill('.search', '1234');
    await page.locator(plateFields).first().focus();
    await page.keyboard.press('Control+a');
    assert.deepEqual(await selectedNumbers(page), []);
    await blur(page);
    await page.fill('.search', '');
    await page.fill('.search', '5678');
    await blur(page);
    await page.keyboard.press('Control+a');
    assert.deepEqual(await selectedNumbers(page), ['2']);
    await page.fill('.search', '');
    await blur(page);
    await page.keyboard.press('Control+a');
    assert.deepEqual(await selectedNumbers(page), ['1', '2', '3']);
    await page.uncheck('tbody tr >> nth=0 >> input[type="checkbox"]');

    // Supr in a text field deletes text, not rows.
    await page.locator(plateFields).nth(1).focus();
    await page.keyboard.press('End');
    await page.keyboard.press('Delete');
    assert.equal(await statsText(page), '3 matrículas 2 activas lista.csv');
    // With a selected row hidden by the search, Supr asks first; "Cancelar" keeps every row.
    await page.fill('.search', '9012');
    await blur(page);
    page.answer = false;
    await page.keyboard.press('Delete');
    assert.deepEqual(questions, [
      'Se borrará 1 fila que no se ve con la búsqueda actual. ¿Borrar las 2 filas seleccionadas?',
    ]);
    assert.equal(await statsText(page), '3 matrículas 2 activas lista.csv');
    page.answer = true;
    await page.locator('tbody input[type="checkbox"]').first().focus();
    await page.keyboard.press('Delete');
    assert.equal(questions.length, 2);
    assert.equal(await bannerText(page), '2 filas borradas');
    await page.fill('.search', '');
    assert.deepEqual(await plates(page), ['1234ABC']);
    await blur(page);
    await page.keyboard.press('Control+z');
    assert.equal(await bannerText(page), 'Deshecho: borrar 2 filas');
    assert.deepEqual(await plates(page), ['1234ABC', '5678XYZ', '9012DEF']);
    // The rows brought back are selected again; without a selection Supr does nothing.
    assert.deepEqual(await selectedNumbers(page), ['2', '3']);
    await page.check('thead input[type="checkbox"]');
    await page.uncheck('thead input[type="checkbox"]');
    await blur(page);
    await page.keyboard.press('Delete');
    assert.equal(await statsText(page), '3 matrículas 2 activas lista.csv');
    // A row's own "Borrar" says so too.
    await page.click('tbody tr >> nth=2 >> button:text-is("Borrar")');
    assert.equal(await bannerText(page), '1 fila borrada');
    await closePage(page);
  });
});

describe('sorting', () => {
  test('a column title sorts the list, stably, again descending, empty last, one step each', async () => {
    const page = await openPage();
    // No header row: the fixed layout takes plates without digits too.
    const csv = ['BBB,10,uno', 'aaa,9,dos', 'ZZZ,2,tres', 'BBB,,cuatro', 'AAA,100,cinco'];
    await dropFile(page, 'lista.csv', Buffer.from(csv.join('\r\n')));
    await page.locator(plateFields).nth(2).fill('');
    const owners = () => page.locator('tbody input[data-field="owner"]').evaluateAll((all) => all.map((f) => f.value));
    await page.click('thead button:text-is("Matrícula")');
    assert.equal(await page.getAttribute('thead th:has(button:text("Matrícula"))', 'aria-sort'), 'ascending');
    // aaa and AAA are equal keys: they keep their order; the empty plate is last.
    assert.deepEqual(await owners(page), ['dos', 'cinco', 'uno', 'cuatro', 'tres']);
    assert.deepEqual(await numbers(page), ['1', '2', '3', '4', '5']);
    await page.click('thead button:has-text("Matrícula")');
    assert.equal(await page.getAttribute('thead th:has(button:text("Matrícula"))', 'aria-sort'), 'descending');
    assert.deepEqual(await owners(page), ['uno', 'cuatro', 'dos', 'cinco', 'tres']);
    await page.click('thead button:text-is("Tarjeta")');
    assert.deepEqual(await owners(page), ['tres', 'dos', 'uno', 'cinco', 'cuatro']);
    // The export numbers the rows in the new order.
    await page.click('button:text-is("Exportar CSV")');
    assert.equal(await bannerText(page), 'Hay 1 matrícula vacía. Completa o borra esas filas.');
    await page.locator(plateFields).first().fill('CCC');
    const [saved] = await Promise.all([page.waitForEvent('download'), page.click('button:text-is("Exportar CSV")')]);
    const lines = readFileSync(await saved.path(), 'utf8').split('\r\n');
    assert.deepEqual(lines.slice(1, 3), ['1,CCC,2,tres,-,-,Active', '2,aaa,9,dos,-,-,Active']);
    await blur(page);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    assert.deepEqual(await owners(page), ['uno', 'cuatro', 'dos', 'cinco', 'tres']);
    assert.equal(await page.locator('thead th[aria-sort]').count(), 0);
    await closePage(page);
  });
});

describe('adding a second file', () => {
  test('"Añadir desde archivo" and a drop with Shift append; duplicates are then marked', async () => {
    const page = await openPage();
    await dropFile(page, 'lista.csv', template);
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.click('button:text-is("Añadir desde archivo")'),
    ]);
    await chooser.setFiles({
      name: 'otra.csv',
      mimeType: 'text/csv',
      buffer: Buffer.from('Matrícula,Tarjeta\n1234ABC,8\n'),
    });
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.includes('otra.csv'));
    assert.equal(await bannerText(page), '1 matrícula añadida desde otra.csv');
    assert.equal(await statsText(page), '4 matrículas 3 activas lista.csv Sin exportar');
    assert.deepEqual(await selectedNumbers(page), ['4']);
    assert.deepEqual(await page.locator('.field-hint').allTextContents(), [
      'Matrícula duplicada (fila 4)',
      'Matrícula duplicada (fila 1)',
    ]);
    await dropFile(page, 'tercera.csv', template, { shift: true });
    assert.equal(await bannerText(page), '3 matrículas añadidas desde tercera.csv · 1 valor sin reconocer');
    assert.equal(await statsText(page), '7 matrículas 5 activas lista.csv Sin exportar');
    await dropFile(page, 'vacia.csv', readFileSync(fixture('no_plate_rows.csv')), { shift: true });
    assert.match(await bannerText(page), /^No se han encontrado matrículas en el archivo\. Se buscaron /);
    assert.equal(await statsText(page), '7 matrículas 5 activas lista.csv Sin exportar');
    // A file that added nothing may still be read again with another sheet or columns.
    await page.waitForSelector('dialog.report-dialog button:text-is("Leer de nuevo")');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+z');
    assert.equal(await statsText(page), '4 matrículas 3 activas lista.csv Sin exportar');
    await closePage(page);
  });
});

describe('copy and paste with spreadsheets', () => {
  test('copy puts the selected rows as tab-separated text with a header; cut deletes them', async () => {
    const page = await openPage();
    await dropFile(page, 'lista.csv', template);
    await page.check('tbody tr >> nth=2 >> input[type="checkbox"]');
    await page.check('tbody tr >> nth=1 >> input[type="checkbox"]');
    const copied = await clipboard(page, 'copy');
    assert.equal(copied.handled, true);
    assert.equal(
      copied.text,
      'Matrícula\tTarjeta\tPropietario\tInicio\tFin\tEstado\r\n' +
        '5678XYZ\t2\t"Garaje ""Sur"", plaza 4"\t\t\tInactiva\r\n' +
        '9012DEF\t3\tTaller Norte\t01/05/24 08:00\t\tActiva\r\n',
    );
    // In a text field, copy is the field's own.
    await page.locator(plateFields).first().focus();
    assert.equal((await clipboard(page, 'copy')).handled, false);
    await blur(page);
    const cut = await clipboard(page, 'cut');
    assert.equal(cut.text, copied.text);
    assert.deepEqual(await plates(page), ['1234ABC']);
    // What was cut pastes back as the same rows, at the end.
    await clipboard(page, 'paste', cut.text);
    assert.equal(await bannerText(page), '2 matrículas pegadas');
    assert.deepEqual(await plates(page), ['1234ABC', '5678XYZ', '9012DEF']);
    assert.deepEqual(await statuses(page), ['Active', 'Inactive', 'Active']);
    await closePage(page);
  });

  test('paste of cells from a spreadsheet application: tabs, CR LF, quoted cells with tabs and line breaks', async () => {
    const page = await openPage();
    await dropFile(page, 'lista.csv', template);
    await blur(page);
    // As a spreadsheet application puts a block of cells on the clipboard.
    const cells =
      'Matrícula\tTarjeta\tPropietario\tInicio\tFin\tEstado\r\n' +
      '1111AAA\t21\t"Nave 3\tpuerta ""B"""\t2024-02-01 00:00:00\t\tInactivo\r\n' +
      '2222BBB\t22\t"Línea 1\nLínea 2"\t\t2025-02-01 00:00:00\tActivo\r\n';
    const pasted = await clipboard(page, 'paste', cells);
    assert.equal(pasted.handled, true);
    assert.equal(await bannerText(page), '2 matrículas pegadas');
    assert.equal(await page.getAttribute('.banner', 'class'), 'banner banner-ok');
    assert.deepEqual(await plates(page), ['1234ABC', '5678XYZ', '9012DEF', '1111AAA', '2222BBB']);
    assert.deepEqual(await selectedNumbers(page), ['4', '5']);
    assert.equal(await page.locator('tbody input[data-field="owner"]').nth(3).inputValue(), 'Nave 3\tpuerta "B"');
    assert.deepEqual(await statuses(page), ['Active', 'Inactive', 'Active', 'Inactive', 'Active']);
    // The first pasted row took the focus. One row: the singular. One undo takes the whole paste back.
    assert.equal(await page.evaluate(() => document.activeElement?.value), '1111AAA');
    await blur(page);
    await clipboard(page, 'paste', '3333CCC\t23\r\n');
    assert.equal(await bannerText(page), '1 matrícula pegada');
    await blur(page);
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    assert.equal(await statsText(page), '3 matrículas 2 activas lista.csv');
    await closePage(page);
  });

  test('paste of a system CSV, of text without plates, and into a text field', async () => {
    const page = await openPage();
    const systemCsv = readFileSync(fixture('plantilla.expected.csv'), 'utf8');
    await clipboard(page, 'paste', systemCsv);
    assert.equal(await bannerText(page), '3 matrículas pegadas');
    assert.equal(await statsText(page), '3 matrículas 2 activas Sin exportar');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:text-is("Exportar CSV")')]);
    assert.equal(readFileSync(await download.path(), 'utf8'), systemCsv);
    await clipboard(page, 'paste', 'Hola, esto no es una lista\r\n');
    assert.equal(await bannerText(page), 'No se han encontrado matrículas en el texto pegado.');
    assert.equal(await page.getAttribute('.banner', 'class'), 'banner banner-error');
    await page.focus('.search');
    assert.equal((await clipboard(page, 'paste', '9999ZZZ\t1')).handled, false);
    assert.equal(await statsText(page), '3 matrículas 2 activas');
    await closePage(page);
  });
});

describe('problem rows first', () => {
  test('"Solo con avisos" shows rows with messages, within the search; F8 and Shift+F8 go to them', async () => {
    const page = await openPage();
    // No header row: the fixed layout. Row 3 is advice only (the camera reads 3CCC).
    const csv = ['1AAA,1', '1BBB,2', '3-CCC,3', '1AAA,4', '1DDD,5'];
    await dropFile(page, 'lista.csv', Buffer.from(csv.join('\n')));
    // A card that is not a number, and a sixth row without a plate.
    await page.locator('tbody input[data-field="card"]').nth(1).fill('x');
    await page.click('button:text-is("Añadir fila")');
    const toggle = page.locator('.toolbar button.toggle');
    assert.equal(await toggle.innerText(), 'Solo con avisos 5');
    assert.equal(await toggle.getAttribute('aria-pressed'), 'false');
    await toggle.click();
    assert.equal(await toggle.getAttribute('aria-pressed'), 'true');
    assert.deepEqual(await numbers(page), ['1', '2', '3', '4', '6']);
    await page.fill('.search', 'aaa');
    assert.deepEqual(await numbers(page), ['1', '4']);
    await page.fill('.search', '');
    // F8 from nowhere goes to the first faulty field, then on, wrapping round.
    await blur(page);
    await page.keyboard.press('F8');
    const focused = () =>
      page.evaluate(() => [
        document.activeElement.closest('tr')?.querySelector('.col-no')?.textContent,
        document.activeElement.dataset.field,
      ]);
    assert.deepEqual(await focused(), ['1', 'plate']);
    await page.keyboard.press('F8');
    assert.deepEqual(await focused(), ['2', 'card']);
    await page.keyboard.press('F8');
    assert.deepEqual(await focused(), ['3', 'plate']);
    await page.keyboard.press('Shift+F8');
    assert.deepEqual(await focused(), ['2', 'card']);
    await page.keyboard.press('Shift+F8');
    assert.deepEqual(await focused(), ['1', 'plate']);
    await page.keyboard.press('Shift+F8');
    assert.deepEqual(await focused(), ['6', 'plate']);
    // Fixing a row takes it out of the filter; the counter follows.
    await page.locator('tbody tr:has(.col-no:text-is("2")) input[data-field="card"]').fill('2');
    assert.equal(await toggle.innerText(), 'Solo con avisos 4');
    assert.deepEqual(await numbers(page), ['1', '3', '4', '6']);
    await toggle.click();
    assert.equal(await page.locator('tbody tr[data-id]').count(), 6);
    await closePage(page);
  });
});

describe('keyboard through a long list', () => {
  test('Tab and Shift+Tab cross every row boundary of a 100,000-row list, also right after scrolling', async () => {
    const page = await openPage();
    const lines = ['Matrícula,Tarjeta,Propietario'];
    for (let index = 1; index <= 100000; index++) lines.push(`P${index},${index},Propietario ${index}`);
    await dropFile(page, 'grande.csv', Buffer.from(lines.join('\n')));
    const focusedRow = () =>
      page.evaluate(() => {
        const active = document.activeElement;
        return [
          active.closest('tr')?.querySelector('.col-no')?.textContent ?? 'none',
          active.textContent || active.type,
        ];
      });
    // A walk: Tab through every control (and every part of the date fields)
    // of rows 1 to 12, then Shift+Tab back.
    const rowOf = () =>
      page.evaluate(() => document.activeElement.closest('tr')?.querySelector('.col-no')?.textContent);
    await page.focus('tbody tr[data-id] >> nth=0 >> input[type="checkbox"]');
    for (let row = 1; row < 12; row++) {
      let presses = 0;
      while ((await rowOf()) === String(row) && presses++ < 60) await page.keyboard.press('Tab');
      assert.deepEqual(await focusedRow(), [String(row + 1), 'checkbox']);
    }
    for (let row = 12; row > 1; row--) {
      let presses = 0;
      while ((await rowOf()) === String(row) && presses++ < 60) await page.keyboard.press('Shift+Tab');
      assert.deepEqual(await focusedRow(), [String(row - 1), 'Borrar']);
    }
    // Repeated runs: scroll anywhere, then at once Tab off the last drawn row's
    // "Borrar", and Shift+Tab back; also with two presses in one go.
    for (let run = 0; run < 12; run++) {
      const target = Math.floor(((run + 1) / 13) * 99000);
      const last = await page.evaluate(async (target) => {
        const wrap = document.querySelector('.table-wrap');
        wrap.scrollTop = target * 50;
        await new Promise((next) => requestAnimationFrame(next));
        const drawn = [...document.querySelectorAll('tbody tr[data-id]')];
        const row = drawn.at(-1);
        [...row.querySelectorAll('button')].at(-1).focus({ preventScroll: true });
        return Number(row.querySelector('.col-no').textContent);
      }, target);
      if (run % 3 === 2) {
        await page.keyboard.press('Tab');
        await page.keyboard.press('Tab');
        assert.deepEqual(await focusedRow(), [String(last + 1), 'text'], `run ${run}`);
        await page.keyboard.press('Shift+Tab');
      } else {
        await page.keyboard.press('Tab');
      }
      assert.deepEqual(await focusedRow(), [String(last + 1), 'checkbox'], `run ${run}`);
      await page.keyboard.press('Shift+Tab');
      assert.deepEqual(await focusedRow(), [String(last), 'Borrar'], `run ${run}`);
    }
    // The last row: Tab leaves the table as the browser does.
    await page.evaluate(async () => {
      const wrap = document.querySelector('.table-wrap');
      wrap.scrollTop = wrap.scrollHeight;
      await new Promise((next) => setTimeout(next, 50));
    });
    await page.waitForFunction(() =>
      [...document.querySelectorAll('tbody .col-no')].some((cell) => cell.textContent === '100000'),
    );
    await page.focus('tbody tr:has(.col-no:text-is("100000")) button:text-is("Borrar")');
    await page.keyboard.press('Shift+Tab');
    assert.deepEqual(await focusedRow(), ['100000', 'Duplicar']);
    await closePage(page);
  });
});
