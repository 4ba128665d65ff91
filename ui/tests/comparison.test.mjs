// The comparison with the system's CSV in the built page, in Chromium: the
// counts, the rows' marks with the system's old values, the removals with
// "Mantener" (one undoable step), the export's message and its question
// before removing many plates, and what ends the comparison.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { axeViolations } from './axe.mjs';
import { fixture, useServedPage } from './served_page.mjs';

const served = useServedPage();

/** Runs in the page: a host bridge whose answers the test plans per command. */
function installFakeHost() {
  window.hostCalls = [];
  window.hostPlan = {};
  window.lprHost = {
    invoke(command, args) {
      if (command === 'take_start_file' || command.startsWith('recovery_')) return Promise.resolve(null);
      window.hostCalls.push({ command, args });
      const plan = window.hostPlan[command];
      return plan ? Promise.resolve(plan) : Promise.reject(`no plan for ${command}`);
    },
  };
}

async function openPage({ host = false } = {}) {
  const page = await served.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (host) await page.addInitScript(installFakeHost);
  await page.goto(served.address);
  await page.waitForSelector('.app:not([aria-busy])');
  page.errors = errors;
  return page;
}

async function choose(page, button, files) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(`button:text-is("${button}")`)]);
  await chooser.setFiles(files);
}

const countsText = (page) => page.locator('.comparison-bar [role="status"]').textContent();
const waitForCounts = (page, text) =>
  page.waitForFunction(
    (expected) => document.querySelector('.comparison-bar [role="status"]')?.textContent === expected,
    text,
  );
const plates = (page) =>
  page.locator('tbody input[data-field="plate"]').evaluateAll((fields) => fields.map((field) => field.value));
const marks = (page) =>
  page
    .locator('tbody .compare-mark')
    .evaluateAll((found) =>
      found.map((mark) => `${mark.closest('tr').querySelector('.col-no').firstChild.textContent} ${mark.title}`),
    );

describe('comparison with the system', () => {
  test('counts, marks, removals kept and undone, the export message, and "Quitar comparación"', async () => {
    const page = await openPage();
    await choose(page, 'Importar', fixture('plantilla.csv'));
    await page.waitForSelector('tbody tr');
    // The system has 1234ABC with its plate and dates written otherwise,
    // 5678XYZ with another card, and 3333ZZZ, which the list lacks.
    await choose(page, 'Comparar con el sistema…', fixture('sistema.csv'));
    await page.waitForSelector('.comparison');
    assert.equal(await countsText(page), 'Comparada con sistema.csv: 1 alta, 1 baja, 1 cambio, 1 sin cambios');
    assert.deepEqual(await marks(page), ['2 Cambio: Tarjeta antes: 9', '3 Alta: no está en el sistema']);
    // Shown as a word; the description is read out with it.
    assert.deepEqual(
      await page.locator('tbody .compare-mark').evaluateAll((found) => found.map((mark) => mark.textContent)),
      ['Cambio (Tarjeta antes: 9)', 'Alta (no está en el sistema)'],
    );

    // The filter shows one group's rows alone.
    await page.selectOption('.comparison select', 'changed');
    await page.waitForFunction(() => document.querySelectorAll('tbody input[data-field="plate"]').length === 1);
    assert.deepEqual(await plates(page), ['5678XYZ']);
    await page.selectOption('.comparison select', 'added');
    await page.waitForFunction(() => document.querySelector('tbody input[data-field="plate"]')?.value === '9012DEF');
    assert.deepEqual(await plates(page), ['9012DEF']);
    await page.selectOption('.comparison select', '');
    await page.waitForFunction(() => document.querySelectorAll('tbody input[data-field="plate"]').length === 3);

    await page.click('button:text-is("Ver bajas (1)")');
    assert.deepEqual(
      await page
        .locator('.comparison-removals tbody tr')
        .evaluateAll((rows) => rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent))),
      [['3333ZZZ', '5', 'Baja Uno', '', '', 'Mantener']],
    );
    assert.deepEqual(await axeViolations(page), [], 'marks and removals shown');

    await page.click('button[aria-label="Mantener 3333ZZZ"]');
    await waitForCounts(page, 'Comparada con sistema.csv: 1 alta, 0 bajas, 1 cambio, 2 sin cambios');
    assert.deepEqual(await plates(page), ['1234ABC', '5678XYZ', '9012DEF', '3333ZZZ']);
    await page.keyboard.press('Control+z');
    await waitForCounts(page, 'Comparada con sistema.csv: 1 alta, 1 baja, 1 cambio, 1 sin cambios');
    assert.deepEqual(await plates(page), ['1234ABC', '5678XYZ', '9012DEF']);

    // Edited, the list is compared again: the changed card goes back to the system's.
    await page.locator('tbody input[data-field="card"]').nth(1).fill('9');
    await waitForCounts(page, 'Comparada con sistema.csv: 1 alta, 1 baja, 0 cambios, 2 sin cambios');

    // One of the system's three plates is more than 10 %: the export asks, and goes on once accepted.
    await page.click('button:text-is("Exportar CSV")');
    assert.equal(
      await page.locator('.removals-question p').textContent(),
      'Se quitará 1 matrícula que hoy está en el sistema. ¿Exportar igualmente?',
    );
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.click('button:text-is("Exportar igualmente")'),
    ]);
    assert.ok(readFileSync(await download.path()).length > 0);
    assert.equal(
      await page.locator('.banner span').textContent(),
      'CSV guardado (3 filas) en plantilla (sistema).csv · 1 alta, 1 baja, 0 cambios respecto a sistema.csv',
    );

    await page.click('button:text-is("Quitar comparación")');
    await page.waitForSelector('.comparison', { state: 'detached' });
    assert.equal(await page.locator('tbody .compare-mark').count(), 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('an export that would remove many plates asks first; a new import ends the comparison', async () => {
    const page = await openPage();
    await choose(page, 'Importar', fixture('plantilla.csv'));
    await page.waitForSelector('tbody tr');
    let system = 'No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n';
    for (let number = 1; number <= 25; number++) system += `${number},${1000 + number}BBB,${number},,-,-,Active\r\n`;
    await choose(page, 'Comparar con el sistema…', {
      name: 'sistema.csv',
      mimeType: 'text/csv',
      buffer: Buffer.from(system),
    });
    await waitForCounts(page, 'Comparada con sistema.csv: 3 altas, 25 bajas, 0 cambios, 0 sin cambios');

    let downloaded = false;
    page.on('download', () => (downloaded = true));
    // Ctrl+S asks as the button does; "Cancelar" has the focus, and Escape cancels.
    await page.keyboard.press('Control+s');
    await page.waitForSelector('.removals-question');
    assert.equal(
      await page.locator('.removals-question p').textContent(),
      'Se quitarán 25 matrículas que hoy están en el sistema. ¿Exportar igualmente?',
    );
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Cancelar');
    assert.deepEqual(await axeViolations(page), [], 'the question');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.removals-question', { state: 'detached' });
    // "Ver bajas" cancels too, and lists the removals.
    await page.click('button:text-is("Exportar CSV")');
    await page.click('.removals-question button:text-is("Ver bajas")');
    await page.waitForSelector('.comparison-removals');
    assert.equal(await page.locator('.comparison-removals tbody tr').count(), 25);
    assert.equal(downloaded, false);

    await choose(page, 'Importar', fixture('plantilla.csv'));
    await page.waitForSelector('.comparison', { state: 'detached' });
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('in the desktop program: the native open dialog, and the save starts in the template\u2019s folder', async () => {
    const page = await openPage({ host: true });
    const plan = (path, file) =>
      page.evaluate(
        ([chosen, bytes]) => {
          window.hostPlan.dialog_open = chosen;
          window.hostPlan.read_file_bytes = bytes;
        },
        [path, [...readFileSync(fixture(file))]],
      );
    await plan('/listas/plantilla.csv', 'plantilla.csv');
    await page.click('button:text-is("Importar")');
    await page.waitForSelector('tbody tr[data-id]');
    await plan('/sistema/sistema.csv', 'sistema.csv');
    await page.click('button:text-is("Comparar con el sistema…")');
    await waitForCounts(page, 'Comparada con sistema.csv: 1 alta, 1 baja, 1 cambio, 1 sin cambios');
    await page.evaluate(() => (window.hostPlan.save_file_as = 'plantilla.csv'));
    await page.click('button:text-is("Exportar CSV")');
    await page.click('button:text-is("Exportar igualmente")');
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.startsWith('CSV guardado'));
    const calls = await page.evaluate(() =>
      window.hostCalls.map(({ command, args }) => [command, args.title ?? args.path ?? '', args.defaultPath]),
    );
    assert.deepEqual(calls, [
      ['dialog_open', 'Abrir plantilla LPR', undefined],
      ['read_file_bytes', '/listas/plantilla.csv', undefined],
      ['dialog_open', 'Comparar con el CSV del sistema', undefined],
      ['read_file_bytes', '/sistema/sistema.csv', undefined],
      ['save_file_as', 'Guardar CSV LPR', '/listas/plantilla (sistema).csv'],
    ]);
    assert.equal(
      await page.locator('.banner span').textContent(),
      'CSV guardado (3 filas) en plantilla.csv · 1 alta, 1 baja, 1 cambio respecto a sistema.csv',
    );
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
