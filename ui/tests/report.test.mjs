// The import report in headless Chromium: the banner's line and its "Ver
// informe", the report dialog (sheet, header and columns, rows left out,
// values changed and kept) with the focus and the accessibility audit,
// reading the file again with another sheet or other columns as one undoable
// step, and left-out rows added all the same.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { axeViolations } from './axe.mjs';
import { fixture, testsDir, useServedPage } from './served_page.mjs';

const served = useServedPage();
const workbook = readFileSync(join(testsDir, '../../tests/fixtures/xls/xlwt_template.xls'));
const report = 'dialog.report-dialog';

async function openPage() {
  const page = await served.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('dialog', (dialog) => void dialog.accept());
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
const rowCount = (page) => page.locator('tbody input[data-field="plate"]').count();
const focusedText = (page) => page.evaluate(() => document.activeElement?.textContent ?? '');

/** Drops a file on the window and waits for the banner to change. */
async function dropFile(page, name, bytes) {
  const old = await page.evaluate(() => document.querySelector('.banner span')?.textContent ?? '');
  await page.evaluate(
    ({ name, bytes }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      document
        .querySelector('.app')
        .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    { name, bytes: [...bytes] },
  );
  await page.waitForFunction((old) => (document.querySelector('.banner span')?.textContent ?? '') !== old, old);
}

/** The report's rows left out, as "row | cells | reason" lines. */
const leftOutLines = (page) =>
  page.locator(`${report} .report-table tbody tr`).evaluateAll((rows) =>
    rows.map((row) =>
      [...row.querySelectorAll('td')]
        .slice(0, 3)
        .map((cell) => cell.textContent)
        .join(' / '),
    ),
  );

describe('import report', () => {
  test('the banner says what the import did; the report shows it, audited, and gives the focus back', async () => {
    const page = await openPage();
    await dropFile(page, 'xlwt_template.xls', workbook);
    assert.equal(
      await bannerText(page),
      '3 matrículas cargadas desde xlwt_template.xls · 1 fila omitida · 2 fechas convertidas · 3 valores sin reconocer',
    );
    await page.click('.banner button:text-is("Ver informe")');
    await page.waitForSelector(`${report}[open]`);
    assert.equal(await focusedText(page), 'Informe de importación: xlwt_template.xls');
    const dialog = page.locator(report);
    assert.equal(await dialog.locator('select').first().inputValue(), 'Matriculas');
    assert.deepEqual(await dialog.locator('select').first().locator('option').allTextContents(), [
      'Matriculas',
      'Hoja1',
    ]);
    assert.match(await dialog.innerText(), /Fila de títulos: 1/);
    assert.equal(await dialog.getByLabel('Matrícula', { exact: true }).inputValue(), '1');
    assert.equal(
      await dialog.getByLabel('Matrícula', { exact: true }).locator('option:checked').textContent(),
      'Columna 1 (Matrícula)',
    );
    assert.deepEqual(await leftOutLines(page), ['5 / X | 0.1 | 3.75 | 1.5e-7 | 1e+21 / no parece una matrícula']);
    const text = await dialog.innerText();
    assert.match(text, /2 fechas convertidas a la forma AAAA-MM-DD HH:MM:SS/);
    assert.match(text, /Estados no reconocidos/);
    assert.match(text, /Fechas no reconocidas/);
    assert.deepEqual(await axeViolations(page), [], 'the report open');

    await page.keyboard.press('Escape');
    await page.waitForSelector(report, { state: 'detached' });
    assert.equal(await focusedText(page), 'Ver informe', 'the focus goes back to the button that opened it');
    await closePage(page);
  });

  test('"Añadir igualmente" and "Añadir todas" add the rows left out, each one undoable step', async () => {
    const page = await openPage();
    await dropFile(page, 'xlwt_template.xls', workbook);
    await page.click('.banner button:text-is("Ver informe")');
    await page.click(`${report} button:text-is("Añadir igualmente")`);
    assert.equal(await page.locator(`${report} .report-added`).textContent(), 'Añadida');
    assert.equal(await page.locator(`${report} button:text-is("Añadir todas")`).isDisabled(), true);
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.report-dialog', { state: 'detached' });
    assert.equal(await rowCount(page), 4);
    assert.equal(await bannerText(page), '1 fila omitida añadida');
    assert.equal(await page.locator('tbody input[data-field="plate"]').last().inputValue(), 'X');
    await page.click('button:text-is("Deshacer")');
    assert.equal(await rowCount(page), 3);

    // "Añadir todas" on a fresh report of the same file.
    await dropFile(page, 'otra.xls', workbook);
    await page.click('.banner button:text-is("Ver informe")');
    await page.click(`${report} button:text-is("Añadir todas")`);
    await page.waitForSelector(`${report} .report-added`);
    assert.equal(await page.locator(`${report} button:text-is("Añadir igualmente")`).count(), 0);
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.report-dialog', { state: 'detached' });
    assert.equal(await rowCount(page), 4);
    await closePage(page);
  });

  test('another sheet is read in one undoable step', async () => {
    const page = await openPage();
    await dropFile(page, 'xlwt_template.xls', workbook);
    await page.click('.banner button:text-is("Ver informe")');
    await page.locator(report).locator('select').first().selectOption('Hoja1');
    await page.click(`${report} button:text-is("Leer de nuevo")`);
    await page.waitForFunction(() => document.querySelectorAll('tbody input[data-field="plate"]').length === 1);
    assert.match(await bannerText(page), /^1 matrícula cargada desde xlwt_template\.xls/);
    assert.equal(
      await page.locator(report).locator('select').first().inputValue(),
      'Hoja1',
      'the report is the new one',
    );
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.report-dialog', { state: 'detached' });
    assert.equal(await page.locator('tbody input[data-field="plate"]').first().inputValue(), 'ZZZ999');
    await page.click('button:text-is("Deshacer")');
    assert.equal(await rowCount(page), 3);
    await closePage(page);
  });

  test('a file without plates opens the report with the reason; choosing the plate column reads it', async () => {
    const page = await openPage();
    await dropFile(page, 'coches.csv', readFileSync(fixture('plates_under_unknown_title.csv')));
    assert.match(await bannerText(page), /^No se han encontrado matrículas en el archivo\./);
    await page.waitForSelector(`${report}[open]`);
    const dialog = page.locator(report);
    assert.equal(await dialog.locator('.report-summary').textContent(), await bannerText(page));
    assert.equal(await dialog.locator('button:text-is("Leer de nuevo")').isDisabled(), true);
    await dialog.getByLabel('Fila de títulos').fill('1');
    await dialog.getByLabel('Matrícula', { exact: true }).selectOption({ label: 'Columna 2' });
    await dialog.getByLabel('Propietario', { exact: true }).selectOption({ label: 'Columna 1' });
    for (const field of ['Tarjeta', 'Inicio', 'Fin', 'Estado']) {
      await dialog.getByLabel(field, { exact: true }).selectOption({ label: 'Ninguna' });
    }
    await dialog.locator('button:text-is("Leer de nuevo")').click();
    await page.waitForFunction(() => document.querySelectorAll('tbody input[data-field="plate"]').length === 2);
    assert.match(await bannerText(page), /^2 matrículas cargadas desde coches\.csv/);
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.report-dialog', { state: 'detached' });
    const plates = await page.locator('tbody input[data-field="plate"]').evaluateAll((all) => all.map((f) => f.value));
    assert.deepEqual(plates, ['1234ABC', '5678DEF']);
    assert.equal(await page.locator('tbody input[data-field="owner"]').first().inputValue(), 'Ana');
    await page.click('button:text-is("Deshacer")');
    assert.equal(await rowCount(page), 0);
    await closePage(page);
  });
});
