// End-to-end tests of the built page in headless Chromium: the main screen,
// the plate table, import through the file chooser and by drop, export as a
// download, the shortcuts, the leave guard, and the hosted mode against a
// fake host bridge.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { axeViolations } from './axe.mjs';
import { fixture, testsDir, useServedPage } from './served_page.mjs';

const screenshotDir = process.env.LPR_SCREENSHOT_DIR;

const plateFields = 'tbody input[data-field="plate"]';
const cardFields = 'tbody input[data-field="card"]';

const served = useServedPage();

/**
 * A fresh page, once its core has loaded; `host` installs a fake host bridge
 * before the page's code runs. With `holdCore` the core's .wasm is held back
 * and the page is returned at once: `page.releaseCore(true)` lets the file
 * through, `page.releaseCore(false)` answers 404 instead (until it is
 * called again with true). With
 * `failedLoads` the first that many requests for the .wasm fail as a lost
 * connection would, and the page is returned at once.
 */
async function openPage({ host = false, holdCore = false, failedLoads = 0 } = {}) {
  const page = await served.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  // Playwright turns on its interception of file choosers when the first
  // listener comes, without waiting for the browser to take it; a key press
  // right after waitForEvent('filechooser') could open the chooser first,
  // unseen. A standing listener turns it on before the page is loaded.
  page.on('filechooser', () => {});
  if (host) await page.addInitScript(installFakeHost);
  if (holdCore) {
    let letThrough = null;
    const held = [];
    page.releaseCore = (through) => {
      letThrough = through;
      for (const release of held.splice(0)) release();
    };
    await page.route('**/*.wasm', async (route) => {
      if (letThrough === null) await new Promise((release) => held.push(release));
      if (letThrough) await route.continue();
      else await route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' });
    });
  }
  if (failedLoads > 0) {
    let failed = 0;
    await page.route('**/*.wasm', (route) => (failed++ < failedLoads ? route.abort('failed') : route.continue()));
  }
  await page.goto(served.address);
  await page.waitForSelector(holdCore || failedLoads > 0 ? '.app' : '.app:not([aria-busy])');
  page.errors = errors;
  return page;
}

/** Accepts every question the page asks from now on; returns the list of them. */
function acceptQuestions(page) {
  const questions = [];
  page.on('dialog', (dialog) => {
    questions.push(dialog.message());
    void dialog.accept();
  });
  return questions;
}

const coreLoaded = (page) => page.waitForSelector('.app:not([aria-busy])');

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'no script errors');
  await page.close();
}

async function shot(page, name) {
  if (screenshotDir) await page.screenshot({ path: join(screenshotDir, `${name}.png`) });
}

/** Runs in the page: a host bridge whose answers the test plans per command. */
function installFakeHost() {
  window.hostCalls = [];
  window.hostPlan = {};
  window.lprHost = {
    invoke(command, args, content) {
      // The page asks once at start for a file given to the program; none here.
      if (command === 'take_start_file') {
        window.startFileAsks = (window.startFileAsks ?? 0) + 1;
        return Promise.resolve(null);
      }
      // The recovery copy is kept apart too: there is none to offer here.
      if (command.startsWith('recovery_')) return Promise.resolve(null);
      window.hostCalls.push(content === undefined ? { command, args } : { command, args, content: [...content] });
      const plan = window.hostPlan[command];
      if (!plan) return Promise.reject(`no plan for ${command}`);
      return 'reject' in plan ? Promise.reject(plan.reject) : Promise.resolve(plan.result);
    },
  };
}

/** Imports through the browser's chooser and waits for the banner to change. */
async function importThroughChooser(page, files, button = 'Importar') {
  const before = await page.evaluate(() => document.querySelector('.banner span')?.textContent ?? '');
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(`button:text-is("${button}")`)]);
  await chooser.setFiles(files);
  await page.waitForFunction((old) => (document.querySelector('.banner span')?.textContent ?? '') !== old, before);
}

async function exportDownload(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:text-is("Exportar CSV")')]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

const bannerText = (page) => page.locator('.banner span').textContent();
const statsText = async (page) => (await page.locator('.stats').innerText()).replace(/\s+/g, ' ').trim();

describe('document and empty screen', () => {
  test('the document, the header, the first empty state and the footer', async () => {
    const page = await openPage();
    assert.equal(await page.title(), 'Quorel LPR');
    assert.equal(await page.getAttribute('html', 'lang'), 'es');
    assert.equal(await page.getAttribute('link[rel="icon"]', 'href'), '/logo.png');
    assert.equal(await page.getAttribute('link[rel="icon"]', 'type'), 'image/png');
    assert.equal(await page.locator('body > *:not(script)').count(), 1);
    const logo = await page.evaluate(async () => {
      const image = document.querySelector('.brand-logo');
      await image.decode();
      return [image.naturalWidth, image.naturalHeight, image.alt];
    });
    assert.deepEqual(logo, [163, 53, 'Quorel']);
    assert.equal(await page.locator('h1').textContent(), 'LPR');
    assert.deepEqual(await page.locator('.topbar-actions button').allTextContents(), [
      'Nueva lista',
      'Importar',
      'Comparar con el sistema…',
      'Exportar CSV',
    ]);
    assert.equal(await page.getAttribute('.search', 'placeholder'), 'Buscar matrícula, tarjeta o propietario\u2026');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    assert.equal(await page.locator('.banner').count(), 0);
    assert.equal(await page.locator('.empty strong').textContent(), 'Importar plantilla LPR');
    assert.equal(
      await page.locator('.empty p').textContent(),
      'Arrastra aquí un Excel o CSV, o añade matrículas a mano. El archivo se exporta con el formato del sistema (No., fechas y estado).',
    );
    assert.equal(await page.locator('.empty p code').textContent(), 'No.');
    assert.deepEqual(await page.locator('.footer > span').allTextContents(), [
      'Quorel \u00b7 LPR \u00b7 fechas vacías = -',
      'Ctrl/\u2318+O importar \u00b7 Ctrl/\u2318+N añadir \u00b7 Ctrl/\u2318+S exportar',
    ]);
    assert.equal(await page.isDisabled('button:text-is("Duplicar")'), true);
    assert.equal(await page.isDisabled('button:text-is("Borrar seleccionadas")'), true);
    await shot(page, 'empty');
    await closePage(page);
  });
});

describe('before the core has loaded', () => {
  test('the first screen is drawn at once, the same as over the loaded core', async () => {
    const page = await openPage({ holdCore: true });
    assert.equal(await page.getAttribute('.app', 'aria-busy'), 'true');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    assert.equal(await page.locator('.empty strong').textContent(), 'Importar plantilla LPR');
    assert.equal(await page.isDisabled('button:text-is("Duplicar")'), true);
    const drawnEarly = await page.evaluate(() => document.getElementById('root').innerHTML);
    page.releaseCore(true);
    await coreLoaded(page);
    const drawnLoaded = await page.evaluate(() => document.getElementById('root').innerHTML);
    assert.equal(drawnEarly.replace(' aria-busy="true"', ''), drawnLoaded);
    await closePage(page);
  });

  test('clicks, shortcuts and typing wait for the core and then run in order', async () => {
    const page = await openPage({ holdCore: true });
    await page.click('button:text-is("Añadir fila")');
    await page.keyboard.press('Control+n');
    await page.fill('.search', '  zz');
    await page.click('button:text-is("Añadir fila")');
    assert.equal(await page.inputValue('.search'), '  zz');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    page.releaseCore(true);
    await coreLoaded(page);
    // The third row was added under the search, which none of the rows match.
    assert.equal(await statsText(page), '3 matrículas 3 activas Sin exportar');
    assert.equal(await page.locator('.empty p').textContent(), 'Ninguna fila coincide con \u201c  zz\u201d.');
    assert.equal(await page.inputValue('.search'), '  zz');
    await page.fill('.search', '');
    assert.deepEqual(await page.locator('tbody .col-no').allTextContents(), ['1', '2', '3']);
    await closePage(page);
  });

  test('a drop waits for the core; the open dialog starts at once', async () => {
    const page = await openPage({ holdCore: true });
    const questions = acceptQuestions(page);
    await page.click('button:text-is("Añadir fila")');
    const fileDrop = await page.evaluateHandle(
      (bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], 'lista.csv'));
        return transfer;
      },
      [...readFileSync(fixture('plantilla.csv'))],
    );
    await page.dispatchEvent('.app', 'dragover', { dataTransfer: fileDrop });
    assert.equal(await page.getAttribute('.app', 'class'), 'app is-dragging');
    await page.dispatchEvent('.app', 'drop', { dataTransfer: fileDrop });
    assert.equal(await page.getAttribute('.app', 'class'), 'app');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Control+o')]);
    assert.equal(await page.locator('.banner').count(), 0);
    page.releaseCore(true);
    await coreLoaded(page);
    // The row was added first, then the dropped file replaced the list.
    await page.waitForSelector('.banner');
    assert.equal(await bannerText(page), '3 matrículas cargadas desde lista.csv · 1 valor sin reconocer');
    assert.equal(await statsText(page), '3 matrículas 2 activas lista.csv');
    assert.deepEqual(questions, ['Hay cambios sin exportar. ¿Reemplazar la lista por la de lista.csv?']);
    await chooser.setFiles({ name: 'otra.csv', mimeType: 'text/csv', buffer: readFileSync(fixture('plantilla.csv')) });
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.includes('otra.csv'));
    assert.equal(await statsText(page), '3 matrículas 2 activas otra.csv');
    await closePage(page);
  });

  test('a core that cannot be loaded: the banner with its reason, every action repeats it, "Reintentar"', async () => {
    const page = await openPage({ holdCore: true });
    await page.click('button:text-is("Añadir fila")');
    page.releaseCore(false);
    await coreLoaded(page);
    await page.waitForSelector('.banner');
    // Tried twice; the reason is the glue's first line and what the load ended with.
    const shown = await bannerText(page);
    assert.match(
      shown,
      /^No se pudo cargar el programa\. Motivo: wasm streaming compile failed: TypeError: .*; RuntimeError: Aborted\(both async and sync fetching of the wasm failed\)$/,
    );
    assert.equal(await page.getAttribute('.banner', 'class'), 'banner banner-error');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    await page.click('.banner button:text-is("Cerrar")');
    assert.equal(await page.locator('.banner').count(), 0);
    await page.keyboard.press('Control+s');
    assert.equal(await bannerText(page), shown);
    await page.fill('.search', 'abc');
    assert.equal(await page.inputValue('.search'), 'abc');
    assert.equal(await page.locator('.empty strong').textContent(), 'Importar plantilla LPR');
    // "Reintentar" loads again; the file is still missing, so the banner comes back.
    await page.click('.banner button:text-is("Reintentar")');
    await coreLoaded(page);
    await page.waitForSelector('.banner');
    assert.equal(await bannerText(page), shown);
    // Once it loads, the row asked for before the failure is added; what was
    // refused meanwhile (the export) is not done.
    page.releaseCore(true);
    await page.click('.banner button:text-is("Reintentar")');
    await coreLoaded(page);
    assert.equal(await statsText(page), '1 matrícula 1 activa Sin exportar');
    assert.equal(await page.locator('.banner').count(), 0);
    await closePage(page);
  });

  test('a first load of the core that fails is tried again unseen, and the host is told why', async () => {
    const page = await openPage({ host: true, failedLoads: 1 });
    await page.click('button:text-is("Añadir fila")');
    await coreLoaded(page);
    assert.equal(await statsText(page), '1 matrícula 1 activa Sin exportar');
    assert.equal(await page.locator('.banner').count(), 0);
    assert.deepEqual(await page.evaluate(() => window.hostCalls), [
      { command: 'report_core_failure', args: { reason: 'TypeError: Failed to fetch' } },
    ]);
    await closePage(page);
  });

  test('a core that fails to load twice: the reason, and "Reintentar" loads it', async () => {
    const page = await openPage({ failedLoads: 2 });
    await coreLoaded(page);
    await page.waitForSelector('.banner');
    assert.equal(await bannerText(page), 'No se pudo cargar el programa. Motivo: TypeError: Failed to fetch');
    assert.deepEqual(await page.locator('.banner button').allTextContents(), ['Reintentar', 'Cerrar']);
    assert.deepEqual(await axeViolations(page), [], 'the load failure');
    await page.click('.banner button:text-is("Reintentar")');
    await coreLoaded(page);
    assert.equal(await page.locator('.banner').count(), 0);
    await page.click('button:text-is("Añadir fila")');
    assert.equal(await statsText(page), '1 matrícula 1 activa Sin exportar');
    await closePage(page);
  });
});

describe('plate table', () => {
  test('adding rows: counters with plurals, selection, pill and the missing-plate hint', async () => {
    const page = await openPage();
    await page.click('button:text-is("Añadir fila")');
    assert.equal(await statsText(page), '1 matrícula 1 activa Sin exportar');
    assert.equal(await page.locator(cardFields).first().inputValue(), '1');
    const plate = page.locator(plateFields).first();
    assert.match(await plate.getAttribute('class'), /has-error/);
    assert.equal(await plate.getAttribute('title'), 'La matrícula es obligatoria');
    assert.equal(await page.locator('.field-hint').textContent(), 'La matrícula es obligatoria');
    assert.equal(await page.locator('tbody tr').first().getAttribute('class'), 'is-selected');

    await page.click('button:text-is("Añadir fila")');
    assert.equal(await statsText(page), '2 matrículas 2 activas Sin exportar');
    assert.deepEqual(await page.locator('tbody tr.is-selected .col-no').allTextContents(), ['2']);
    await page.selectOption('tbody tr >> nth=1 >> select', 'Inactive');
    assert.equal(await statsText(page), '2 matrículas 1 activa Sin exportar');
    assert.equal(await page.getAttribute('tbody tr >> nth=1 >> select', 'class'), 'status-inactive');
    assert.equal(await page.getAttribute('tbody tr >> nth=0 >> select', 'class'), 'status-active');
    await page.selectOption('tbody tr >> nth=0 >> select', 'Inactive');
    assert.equal(await statsText(page), '2 matrículas 0 activas Sin exportar');
    await closePage(page);
  });

  test('typing in the fields: upper-casing with the caret kept, hints coming and going', async () => {
    const page = await openPage();
    await page.click('button:text-is("Añadir fila")');
    const plate = page.locator(plateFields).first();
    await plate.pressSequentially('abc12');
    assert.equal(await plate.inputValue(), 'ABC12');
    assert.equal(await page.locator('.field-hint').count(), 0);
    assert.doesNotMatch((await plate.getAttribute('class')) ?? '', /has-error/);
    // Typing in the middle keeps the caret where the user typed.
    await plate.press('Home');
    await plate.press('ArrowRight');
    await plate.pressSequentially('x');
    await plate.pressSequentially('y');
    assert.equal(await plate.inputValue(), 'AXYBC12');
    await plate.fill('ß');
    assert.equal(await plate.inputValue(), 'SS');
    await plate.fill('');
    assert.equal(await page.locator('.field-hint').textContent(), 'La matrícula es obligatoria');

    const card = page.locator(cardFields).first();
    await card.fill('12a');
    assert.equal(await card.inputValue(), '12a');
    assert.equal(await card.getAttribute('title'), 'La tarjeta debe ser un número entero');
    assert.deepEqual(await page.locator('.field-hint').allTextContents(), [
      'La matrícula es obligatoria',
      'La tarjeta debe ser un número entero',
    ]);
    await card.fill('12');
    await plate.fill('1234abc');
    assert.equal(await page.locator('.field-hint').count(), 0);

    // Advice on a plate the camera reads otherwise than it is written.
    for (const [typed, hint] of [
      ['1234-abc', 'Se leerá 1234ABC'],
      ['1234 ABC', 'Se leerá 1234ABC'],
      ['total', 'La matrícula no tiene cifras'],
    ]) {
      await plate.fill(typed);
      assert.deepEqual(await page.locator('.field-hint').allTextContents(), [hint], typed);
    }
    await plate.fill('1234abc');

    // Duplicating gives the copy the next card and marks both plates.
    await page.click('tbody tr >> nth=0 >> button:text-is("Duplicar")');
    assert.deepEqual(await page.locator('.field-hint').allTextContents(), [
      'Matrícula duplicada (fila 2)',
      'Matrícula duplicada (fila 1)',
    ]);
    assert.equal(await page.locator(cardFields).nth(1).inputValue(), '13');
    await shot(page, 'table-hints');
    await closePage(page);
  });

  test('date fields: typed day first, checked as typed, calendar days, Escape, "—"; stored texts as before', async () => {
    const page = await openPage();
    await page.click('button:text-is("Añadir fila")');
    await page.locator(plateFields).first().fill('1111AAA');
    const [start, end] = await page.locator('tbody .date-field').all();
    assert.equal(await start.getAttribute('placeholder'), 'Sin límite');
    assert.equal(await start.getAttribute('aria-label'), 'Inicio, fila 1');
    await start.fill('1/5/2024 8:00:05');
    await end.fill('01/06/2024 08:00');
    assert.equal(await page.locator('.field-hint').count(), 0);
    // A text the field cannot read is marked while typed and stores nothing; leaving the field keeps it
    // there, marked, with its note shown, until it is fixed or Escape brings the stored date back.
    const unreadable = 'Fecha no válida: escribe DD/MM/AAAA HH:MM:SS, o Esc para volver a la anterior';
    for (const typed of ['01/04/2024 08:0', '31/02/2026', 'hoy']) {
      await end.fill(typed);
      assert.match(await end.getAttribute('class'), /has-error/, typed);
      await start.focus();
      assert.equal(await end.inputValue(), typed);
      assert.match(await end.getAttribute('class'), /has-error/, typed);
      assert.equal(await page.locator('.field-hint').textContent(), unreadable, typed);
      assert.equal(await end.getAttribute('aria-describedby'), await page.locator('.field-hint').getAttribute('id'));
    }
    assert.equal(await start.inputValue(), '01/05/2024 08:00:05');
    assert.match((await exportDownload(page)).bytes.toString('utf8'), /,2024-06-01 08:00:00,Active\r\n$/);
    await end.focus();
    await end.press('Escape');
    assert.equal(await end.inputValue(), '01/06/2024 08:00:00');
    assert.equal(await page.locator('.field-hint').count(), 0);
    // A date that another action stores (here undo and redo) replaces a text left unread.
    await end.fill('hoy');
    await start.focus();
    await page.click('.toolbar button:text-is("Deshacer")');
    assert.equal(await end.inputValue(), '');
    await page.click('.toolbar button:text-is("Rehacer")');
    assert.equal(await end.inputValue(), '01/06/2024 08:00:00');
    await end.fill('01/04/2024 08:00');
    assert.equal(await page.locator('.field-hint').textContent(), 'El fin debe ser posterior al inicio');
    assert.equal(await end.getAttribute('aria-describedby'), await page.locator('.field-hint').getAttribute('id'));
    // Escape brings back the date the field had when it took the focus.
    await end.press('Escape');
    assert.equal(await end.inputValue(), '01/06/2024 08:00:00');
    let csv = (await exportDownload(page)).bytes.toString('utf8');
    assert.match(csv, /\r\n1,1111AAA,1,,2024-05-01 08:00:05,2024-06-01 08:00:00,Active\r\n$/);

    // A day picked in the calendar: the whole day, from its first second to its last.
    await end.focus();
    await end.press('Alt+ArrowDown');
    assert.equal(await page.locator('.calendar .calendar-head span').textContent(), 'junio 2024');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.calendar').count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.field), 'end');
    await page.click('tbody .date-pick >> nth=0');
    await page.click('.calendar button:text-is("15")');
    csv = (await exportDownload(page)).bytes.toString('utf8');
    assert.match(csv, /\r\n1,1111AAA,1,,2024-05-15 00:00:00,2024-06-02 23:59:59,Active\r\n$/);

    assert.equal(await page.getAttribute('.date-cell button[title="Sin límite"] >> nth=0', 'title'), 'Sin límite');
    await page.click('.date-cell button[title="Sin límite"] >> nth=0');
    assert.equal(await start.inputValue(), '');
    csv = (await exportDownload(page)).bytes.toString('utf8');
    assert.match(csv, /\r\n1,1111AAA,1,,-,2024-06-02 23:59:59,Active\r\n$/);
    await closePage(page);
  });

  test('selection: toolbar buttons, header check box and labels by shown position', async () => {
    const page = await openPage();
    await importThroughChooser(page, fixture('plantilla.csv'));
    const boxes = page.locator('tbody input[type="checkbox"]');
    assert.deepEqual(await boxes.evaluateAll((all) => all.map((box) => box.getAttribute('aria-label'))), [
      'Seleccionar fila 1',
      'Seleccionar fila 2',
      'Seleccionar fila 3',
    ]);
    // Select C, then A: "Duplicar" copies the one selected first.
    await boxes.nth(2).check();
    await boxes.nth(0).check();
    await page.click('.toolbar button:text-is("Duplicar")');
    assert.deepEqual(await page.locator(plateFields).evaluateAll((all) => all.map((f) => f.value)), [
      '1234ABC',
      '5678XYZ',
      '9012DEF',
      '9012DEF',
    ]);
    assert.deepEqual(await page.locator('tbody tr.is-selected .col-no').allTextContents(), ['4']);

    // A search that shows rows 3 and 4: numbers stay, labels count the shown rows.
    await page.fill('.search', ' TALLER ');
    assert.deepEqual(await page.locator('tbody .col-no').allTextContents(), ['3', '4']);
    assert.deepEqual(await boxes.evaluateAll((all) => all.map((box) => box.getAttribute('aria-label'))), [
      'Seleccionar fila 1',
      'Seleccionar fila 2',
    ]);
    await page.fill('.search', 'Garaje');
    assert.deepEqual(await page.locator('tbody .col-no').allTextContents(), ['2']);
    assert.equal(await boxes.first().getAttribute('aria-label'), 'Seleccionar fila 1');
    // The selected row 4 is hidden: the buttons stay enabled, the header box is clear.
    assert.equal(await page.isEnabled('button:text-is("Borrar seleccionadas")'), true);
    assert.equal(await page.isChecked('thead input[type="checkbox"]'), false);
    assert.equal(await page.getAttribute('thead input[type="checkbox"]', 'aria-label'), 'Seleccionar todas');
    await page.check('thead input[type="checkbox"]');
    await page.fill('.search', '');
    assert.deepEqual(await page.locator('tbody tr.is-selected .col-no').allTextContents(), ['2']);
    await page.check('thead input[type="checkbox"]');
    assert.equal(await page.locator('tbody tr.is-selected').count(), 4);
    await page.uncheck('thead input[type="checkbox"]');
    assert.equal(await page.locator('tbody tr.is-selected').count(), 0);

    // A hidden selected row is deleted by "Borrar seleccionadas".
    await boxes.nth(3).check();
    await page.fill('.search', '1234');
    page.once('dialog', (dialog) => {
      assert.equal(
        dialog.message(),
        'Se borrará 1 fila que no se ve con la búsqueda actual. ¿Borrar la fila seleccionada?',
      );
      void dialog.accept();
    });
    await page.click('button:text-is("Borrar seleccionadas")');
    await page.fill('.search', '');
    assert.equal(await statsText(page), '3 matrículas 2 activas plantilla.csv Sin exportar');
    // A row's own "Borrar" empties the whole selection.
    await boxes.nth(0).check();
    await page.click('tbody tr >> nth=1 >> button:text-is("Borrar")');
    assert.equal(await page.locator('tbody tr.is-selected').count(), 0);
    assert.equal(await page.isDisabled('button:text-is("Duplicar")'), true);
    await closePage(page);
  });

  test('search: no-match state with the text as typed, spaces only show every row', async () => {
    const page = await openPage();
    await importThroughChooser(page, fixture('plantilla.csv'));
    await page.fill('.search', '   ');
    assert.equal(await page.locator('tbody tr[data-id]').count(), 3);
    await page.fill('.search', ' NADA ');
    assert.equal(await page.locator('.empty strong').textContent(), 'Sin coincidencias');
    assert.equal(await page.locator('.empty p').textContent(), 'Ninguna fila coincide con \u201c NADA \u201d.');
    await shot(page, 'no-match');
    await page.fill('.search', 'inactive');
    assert.deepEqual(await page.locator('tbody .col-no').allTextContents(), ['2']);
    await page.fill('.search', '2024');
    assert.equal(await page.locator('.empty strong').textContent(), 'Sin coincidencias');
    // Deleting every row under a search shows the first empty state.
    await page.fill('.search', 'a');
    for (let left = 3; left > 0; left--) await page.click('tbody tr >> nth=0 >> button:text-is("Borrar")');
    assert.equal(await page.locator('.empty strong').textContent(), 'Importar plantilla LPR');
    assert.equal(await page.inputValue('.search'), 'a');
    await closePage(page);
  });

  test('a field keeps its focus and caret while rows are added around it', async () => {
    const page = await openPage();
    await importThroughChooser(page, fixture('plantilla.csv'));
    const owner = page.locator('tbody tr >> nth=1 >> input[data-field="owner"]');
    await owner.click();
    await owner.press('End');
    // Rows appended by a drop with Shift, twice.
    for (const name of ['a.csv', 'b.csv']) {
      await page.evaluate(
        ({ name, bytes }) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(bytes)], name));
          const drop = new DragEvent('drop', {
            dataTransfer: transfer,
            shiftKey: true,
            bubbles: true,
            cancelable: true,
          });
          document.querySelector('.app').dispatchEvent(drop);
        },
        { name, bytes: [...Buffer.from(`Matrícula,Tarjeta\n${name.replace('.csv', '1234')},9\n`)] },
      );
      await page.waitForFunction((name) => document.querySelector('.banner span')?.textContent.endsWith(name), name);
    }
    await page.keyboard.type('!');
    assert.equal(await owner.inputValue(), 'Garaje "Sur", plaza 4!');
    assert.equal(await statsText(page), '5 matrículas 4 activas plantilla.csv Sin exportar');
    // A row added by the user takes the focus instead.
    await page.keyboard.press('Control+n');
    await page.keyboard.type('x');
    assert.equal(await page.locator(plateFields).nth(5).inputValue(), 'X');
    await closePage(page);
  });
});

describe('import', () => {
  test('a template through the file chooser, then a file without plate rows', async () => {
    const page = await openPage();
    acceptQuestions(page);
    await importThroughChooser(page, fixture('plantilla.csv'), 'Elegir archivo');
    assert.equal(await bannerText(page), '3 matrículas cargadas desde plantilla.csv · 1 valor sin reconocer');
    assert.equal(await page.getAttribute('.banner', 'class'), 'banner banner-ok');
    assert.equal(await page.getAttribute('.banner', 'role'), 'status');
    assert.equal(await statsText(page), '3 matrículas 2 activas plantilla.csv');
    assert.deepEqual(await page.locator(plateFields).evaluateAll((all) => all.map((f) => f.value)), [
      '1234ABC',
      '5678XYZ',
      '9012DEF',
    ]);
    // A start the date field cannot read is shown as it is, marked, and kept.
    const unread = page.locator('tbody tr >> nth=2 >> .date-field').first();
    assert.equal(await unread.inputValue(), '01/05/24 08:00');
    assert.match(await unread.getAttribute('class'), /is-unrecognised/);
    assert.equal(await unread.getAttribute('title'), 'Fecha no reconocida: se exportará tal cual');
    // Screen readers are told the same, as the field's description.
    const description = await unread.evaluate((field) =>
      field
        .getAttribute('aria-describedby')
        .split(' ')
        .map((id) => document.getElementById(id).textContent)
        .join(' '),
    );
    assert.equal(description, 'Fecha no reconocida: se exportará tal cual');
    assert.equal(await page.locator('tbody tr >> nth=0 >> .date-field').first().inputValue(), '01/05/2024 08:00:00');
    assert.equal(
      await page.locator('tbody tr >> nth=1 >> .date-field').nth(1).getAttribute('placeholder'),
      'Sin límite',
    );
    await shot(page, 'imported');

    await page.locator(plateFields).first().fill('CHANGED');
    await importThroughChooser(page, fixture('no_plate_rows.csv'));
    // A file without plates says what was read and looked for, and opens its report.
    assert.match(await bannerText(page), /^No se han encontrado matrículas en el archivo\. Se buscaron /);
    assert.equal(await page.getAttribute('.banner', 'class'), 'banner banner-error');
    assert.equal(await statsText(page), '3 matrículas 2 activas plantilla.csv Sin exportar');
    await page.waitForSelector('dialog.report-dialog[open]');
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.report-dialog', { state: 'detached' });
    await shot(page, 'error-banner');

    await page.click('.banner button:text-is("Cerrar")');
    assert.equal(await page.locator('.banner').count(), 0);
    await closePage(page);
  });

  test('a reader failure shows the reader\u2019s own message', async () => {
    const page = await openPage();
    await importThroughChooser(page, fixture('not_a_workbook.xlsx'));
    assert.equal(await bannerText(page), 'El archivo no es un libro de Excel válido.');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    assert.equal(
      await page.locator('.banner button:text-is("Ver informe")').count(),
      0,
      'no report of a file not read',
    );
    await closePage(page);
  });

  test('a CSV saved by Spanish Excel: the banner says how it was read, and the export is UTF-8 with commas', async () => {
    const page = await openPage();
    const csvFixtures = join(testsDir, '../../tests/fixtures/csv');
    await importThroughChooser(page, {
      name: 'excel.csv',
      mimeType: 'text/csv',
      buffer: readFileSync(join(csvFixtures, 'excel_semicolons_windows1252.csv')),
    });
    assert.equal(
      await bannerText(page),
      '3 matrículas cargadas desde excel.csv · 1 fecha convertida. Leído como CSV separado por punto y coma, codificación Windows-1252.',
    );
    const { bytes } = await exportDownload(page);
    assert.equal(
      bytes.toString('utf8'),
      'No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n' +
        '1,1234ABC,7,José Peña,2024-05-01 00:00:00,-,Active\r\n' +
        '2,5678DEF,8,"Pérez, Juan",-,-,Active\r\n' +
        '3,9012GHI,9,Taller; nave 2,-,-,Active\r\n',
    );
    await closePage(page);
  });

  test('workbooks: .xlsx and .xls are read, a protected one shows its reader\u2019s message', async () => {
    const page = await openPage();
    const workbooks = join(testsDir, '../../tests/fixtures');
    await importThroughChooser(page, {
      name: 'Plantilla.XLSX',
      mimeType: 'application/octet-stream',
      buffer: readFileSync(join(workbooks, 'xlsx/template_by_libreoffice.xlsx')),
    });
    assert.equal(await bannerText(page), '2 matrículas cargadas desde Plantilla.XLSX');
    const { name, bytes } = await exportDownload(page);
    assert.equal(name, 'Plantilla.csv');
    assert.equal(
      bytes.toString('utf8'),
      'No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n' +
        '1,1234ABC,7,Ana García,2024-01-05 07:08:09,2025-01-05 07:08:09,Active\r\n' +
        '2,5678DEF,8,Bob,-,-,Inactive\r\n',
    );

    await importThroughChooser(page, join(workbooks, 'xls/xlwt_template.xls'));
    assert.equal(
      await bannerText(page),
      '3 matrículas cargadas desde xlwt_template.xls · 1 fila omitida · 2 fechas convertidas · 3 valores sin reconocer',
    );
    assert.equal(await page.locator(plateFields).first().inputValue(), '1234ABC');

    await importThroughChooser(page, join(workbooks, 'xls/encrypted_filepass.xls'));
    assert.equal(await bannerText(page), 'El libro está protegido con contraseña y no se puede leer.');
    assert.match(await statsText(page), /xlwt_template\.xls$/);
    await closePage(page);
  });

  test('cancelling the browser chooser changes nothing', async () => {
    const page = await openPage();
    await page.evaluate(() => {
      const click = HTMLInputElement.prototype.click;
      HTMLInputElement.prototype.click = function () {
        if (this.type !== 'file') return click.call(this);
        window.chooserAccept = this.accept;
        setTimeout(() => this.dispatchEvent(new Event('cancel')), 0);
      };
    });
    await page.click('button:text-is("Exportar CSV")');
    await page.click('button:text-is("Importar")');
    await page.waitForFunction(() => window.chooserAccept !== undefined);
    await page.waitForTimeout(50);
    assert.equal(await page.evaluate(() => window.chooserAccept), '.xlsx,.xls,.ods,.csv');
    assert.equal(await bannerText(page), 'No hay filas para exportar.');
    await closePage(page);
  });

  test('a drop imports the first file; text drops do nothing; dragging shows the outline', async () => {
    const page = await openPage();
    acceptQuestions(page);
    await page.dispatchEvent('.app', 'dragover', { dataTransfer: await page.evaluateHandle(() => new DataTransfer()) });
    assert.equal(await page.getAttribute('.app', 'class'), 'app is-dragging');
    await shot(page, 'dragging');
    await page.dispatchEvent('.app', 'dragleave');
    assert.equal(await page.getAttribute('.app', 'class'), 'app');

    await page.click('button:text-is("Añadir fila")');
    const textDrop = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.setData('text/plain', 'hola');
      return transfer;
    });
    await page.dispatchEvent(plateFields, 'drop', { dataTransfer: textDrop });
    assert.equal(await page.locator(plateFields).first().inputValue(), '');
    assert.equal(await page.locator('.banner').count(), 0);

    const content = [...readFileSync(fixture('plantilla.csv'))];
    const fileDrop = await page.evaluateHandle((bytes) => {
      const transfer = new DataTransfer();
      // Any extension is tried: the name decides the reader.
      transfer.items.add(new File([new Uint8Array(bytes)], 'lista.csv'));
      transfer.items.add(new File(['x'], 'second.csv'));
      return transfer;
    }, content);
    await page.dispatchEvent('.app', 'drop', { dataTransfer: fileDrop });
    await page.waitForSelector('.banner');
    assert.equal(await bannerText(page), '3 matrículas cargadas desde lista.csv · 1 valor sin reconocer');
    assert.equal(await page.getAttribute('.app', 'class'), 'app');
    assert.equal(await statsText(page), '3 matrículas 2 activas lista.csv');

    // Any extension is tried: a name not ending in .csv goes to the workbook reader.
    const textFileDrop = await page.evaluateHandle((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'notas.txt'));
      return transfer;
    }, content);
    await page.dispatchEvent('.app', 'drop', { dataTransfer: textFileDrop });
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.startsWith('El archivo'));
    assert.equal(await bannerText(page), 'El archivo no es un libro de Excel válido.');
    assert.equal(await statsText(page), '3 matrículas 2 activas lista.csv');
    await closePage(page);
  });
});

describe('export', () => {
  test('refusals: an empty list and rows without a plate', async () => {
    const page = await openPage();
    await page.click('button:text-is("Exportar CSV")');
    assert.equal(await bannerText(page), 'No hay filas para exportar.');
    await page.click('button:text-is("Añadir fila")');
    await page.click('button:text-is("Exportar CSV")');
    assert.equal(await bannerText(page), 'Hay 1 matrícula vacía. Completa o borra esas filas.');
    await page.click('button:text-is("Añadir fila")');
    await page.click('button:text-is("Añadir fila")');
    await page.click('button:text-is("Exportar CSV")');
    assert.equal(await bannerText(page), 'Hay 3 matrículas vacías. Completa o borra esas filas.');
    // Duplicated plates do not stop an export.
    for (const index of [0, 1, 2]) await page.locator(plateFields).nth(index).fill('DUP1');
    const { name } = await exportDownload(page);
    assert.equal(name, 'lpr.csv');
    assert.equal(await bannerText(page), 'CSV guardado (3 filas) en lpr.csv.');
    await closePage(page);
  });

  test('the download is the system CSV byte for byte, under the imported name', async () => {
    const page = await openPage();
    await importThroughChooser(page, fixture('plantilla.csv'));
    // A row added under a search that it does not match is counted, not shown.
    await page.fill('.search', 'Garaje');
    await page.click('button:text-is("Añadir fila")');
    assert.deepEqual(await page.locator('tbody .col-no').allTextContents(), ['2']);
    assert.equal(await statsText(page), '4 matrículas 3 activas plantilla.csv Sin exportar');
    await page.fill('.search', '');
    await page.locator(plateFields).nth(3).fill('7777AAA');
    // The template is never proposed: its system CSV goes beside it.
    const { name, bytes } = await exportDownload(page);
    assert.equal(name, 'plantilla (sistema).csv');
    const expected = Buffer.concat([
      readFileSync(fixture('plantilla.expected.csv')),
      Buffer.from('4,7777AAA,4,,-,-,Active\r\n'),
    ]);
    assert.deepEqual(bytes, expected);
    assert.equal(await bannerText(page), 'CSV guardado (4 filas) en plantilla (sistema).csv.');
    assert.equal(await statsText(page), '4 matrículas 3 activas plantilla.csv');
    // The system's own CSV, read back, is written back under its own name.
    await importThroughChooser(page, { name: 'sistema.csv', mimeType: 'text/csv', buffer: expected });
    const again = await exportDownload(page);
    assert.equal(again.name, 'sistema.csv');
    assert.deepEqual(again.bytes, expected);
    await closePage(page);
  });
});

describe('shortcuts, new list and leave guard', () => {
  test('Ctrl or \u2318 with N, S and O, also in a text field', async () => {
    const page = await openPage();
    acceptQuestions(page);
    await page.click('.search');
    await page.keyboard.press('Control+n');
    await page.keyboard.press('Meta+n');
    await page.keyboard.press('Control+Shift+N');
    assert.equal(await statsText(page), '2 matrículas 2 activas Sin exportar');
    // Held keys repeat: each repeated key-down adds a row.
    await page.keyboard.down('Control');
    for (let repeat = 0; repeat < 3; repeat++) {
      await page.dispatchEvent('.search', 'keydown', { key: 'n', ctrlKey: true, repeat: repeat > 0, bubbles: true });
    }
    await page.keyboard.up('Control');
    assert.equal(await statsText(page), '5 matrículas 5 activas Sin exportar');
    await page.keyboard.press('Control+Shift+S');
    assert.equal(await bannerText(page), 'Hay 5 matrículas vacías. Completa o borra esas filas.');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.keyboard.press('Control+o')]);
    await chooser.setFiles(fixture('plantilla.csv'));
    await page.waitForFunction(() => document.querySelector('.banner')?.textContent.includes('cargadas'));
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Control+s')]);
    assert.equal(download.suggestedFilename(), 'plantilla (sistema).csv');
    await closePage(page);
  });

  test('"Nueva lista" asks only with unexported changes', async () => {
    const page = await openPage();
    await importThroughChooser(page, fixture('plantilla.csv'));
    let asked = 0;
    page.on('dialog', (dialog) => {
      asked += 1;
      assert.equal(dialog.type(), 'confirm');
      assert.equal(dialog.message(), 'Hay cambios sin exportar. ¿Empezar una lista vacía?');
      void (page.answer ? dialog.accept() : dialog.dismiss());
    });
    await page.click('button:text-is("Añadir fila")');
    await page.fill('.search', 'ABC');
    page.answer = false;
    await page.click('button:text-is("Nueva lista")');
    assert.equal(asked, 1);
    assert.equal(await bannerText(page), '3 matrículas cargadas desde plantilla.csv · 1 valor sin reconocer');
    assert.equal(await page.inputValue('.search'), 'ABC');
    assert.equal(await statsText(page), '4 matrículas 3 activas plantilla.csv Sin exportar');
    page.answer = true;
    await page.click('button:text-is("Nueva lista")');
    assert.equal(asked, 2);
    assert.equal(await bannerText(page), 'Lista vacía. Añade filas o importa un Excel/CSV.');
    assert.equal(await page.getAttribute('.banner', 'class'), 'banner banner-info');
    assert.equal(await page.inputValue('.search'), '');
    assert.equal(await statsText(page), '0 matrículas 0 activas');
    await shot(page, 'info-banner');
    // Not dirty: nothing is asked.
    await page.click('button:text-is("Nueva lista")');
    assert.equal(asked, 2);
    await closePage(page);
  });

  test('the leave guard asks while there are unexported changes only', async () => {
    const page = await openPage();
    const dialogs = [];
    page.on('dialog', (dialog) => {
      dialogs.push(dialog.type());
      void dialog.accept();
    });
    await page.click('button:text-is("Añadir fila")');
    await page.reload();
    assert.deepEqual(dialogs, ['beforeunload']);
    await page.waitForSelector('.app');
    await page.click('button:text-is("Añadir fila")');
    await page.locator(plateFields).first().fill('1234ABC');
    await exportDownload(page);
    await page.reload();
    await page.waitForSelector('.app');
    assert.deepEqual(dialogs, ['beforeunload']);
    await closePage(page);
  });
});

describe('inside the desktop host', () => {
  const csvBytes = [...readFileSync(fixture('plantilla.csv'))];

  test('open dialog: cancelled, failed, then a file read through the host', async () => {
    const page = await openPage({ host: true });
    await page.click('button:text-is("Exportar CSV")');
    await page.evaluate(() => (window.hostPlan.dialog_open = { result: null }));
    await page.click('button:text-is("Importar")');
    await page.waitForFunction(() => window.hostCalls.length === 1);
    assert.equal(await page.evaluate(() => window.startFileAsks), 1);
    assert.equal(await bannerText(page), 'No hay filas para exportar.');
    assert.deepEqual(await page.evaluate(() => window.hostCalls[0]), {
      command: 'dialog_open',
      args: {
        title: 'Abrir plantilla LPR',
        multiple: false,
        filters: [
          { name: 'Hojas de cálculo o CSV', extensions: ['xlsx', 'xls', 'ods', 'csv'] },
          { name: 'Hojas de cálculo', extensions: ['xlsx', 'xls', 'ods'] },
          { name: 'CSV', extensions: ['csv'] },
        ],
      },
    });

    await page.evaluate(() => {
      window.hostPlan.dialog_open = { result: ['C:\\Datos\\Plantilla.CSV', '/otro.csv'] };
      window.hostPlan.read_file_bytes = { reject: 'No se pudo leer el archivo: Acceso denegado.' };
    });
    await page.click('button:text-is("Importar")');
    await page.waitForFunction(() =>
      document.querySelector('.banner span')?.textContent.startsWith('No se pudo abrir'),
    );
    assert.equal(await bannerText(page), 'No se pudo abrir el archivo.');

    await page.evaluate((bytes) => (window.hostPlan.read_file_bytes = { result: bytes }), csvBytes);
    await page.keyboard.press('Control+o');
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.includes('cargadas'));
    assert.equal(await bannerText(page), '3 matrículas cargadas desde Plantilla.CSV · 1 valor sin reconocer');
    assert.deepEqual(await page.evaluate(() => window.hostCalls.at(-1)), {
      command: 'read_file_bytes',
      args: { path: 'C:\\Datos\\Plantilla.CSV' },
    });
    await closePage(page);
  });

  test('save dialog: cancelled, failed write, then a successful save', async () => {
    const page = await openPage({ host: true });
    await page.evaluate((bytes) => {
      window.hostPlan.dialog_open = { result: '/home/ana/Plantilla.CSV' };
      window.hostPlan.read_file_bytes = { result: bytes };
    }, csvBytes);
    await page.click('button:text-is("Importar")');
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.includes('cargadas'));
    await page.locator(cardFields).first().fill('10');

    await page.evaluate(() => (window.hostPlan.save_file_as = { result: null }));
    await page.click('button:text-is("Exportar CSV")');
    await page.waitForFunction(() => window.hostCalls.at(-1).command === 'save_file_as');
    await page.waitForTimeout(50);
    assert.equal(await bannerText(page), '3 matrículas cargadas desde Plantilla.CSV · 1 valor sin reconocer');
    assert.equal(await statsText(page), '3 matrículas 2 activas Plantilla.CSV Sin exportar');
    // Beside the template, never over it (Plantilla.csv would be that very file where case does not count).
    assert.deepEqual(await page.evaluate(() => window.hostCalls.at(-1).args), {
      title: 'Guardar CSV LPR',
      defaultPath: '/home/ana/Plantilla (sistema).csv',
      filters: [{ name: 'CSV', extensions: ['csv'] }],
    });

    await page.evaluate(() => {
      window.hostPlan.save_file_as = { reject: 'No se pudo escribir el archivo: Disco lleno.' };
    });
    await page.click('button:text-is("Exportar CSV")');
    await page.waitForFunction(() =>
      document.querySelector('.banner span')?.textContent.startsWith('No se pudo guardar'),
    );
    assert.equal(await bannerText(page), 'No se pudo guardar el CSV.');
    assert.equal(await statsText(page), '3 matrículas 2 activas Plantilla.CSV Sin exportar');

    // The host's reason for a failed save follows the page's text, once.
    const reasons = [
      [
        'No se pudo guardar el archivo: el archivo está abierto en otro programa',
        'No se pudo guardar el CSV: el archivo está abierto en otro programa.',
      ],
      [
        'No se pudo guardar el archivo: Disk quota exceeded. (os error 122)',
        'No se pudo guardar el CSV: Disk quota exceeded. (os error 122).',
      ],
      ['No se pudo guardar el archivo: Access is denied.', 'No se pudo guardar el CSV: Access is denied.'],
    ];
    for (const [reject, shown] of reasons) {
      await page.evaluate((text) => (window.hostPlan.save_file_as = { reject: text }), reject);
      await page.click('button:text-is("Exportar CSV")');
      await page.waitForFunction((expected) => document.querySelector('.banner span')?.textContent === expected, shown);
      assert.equal(await statsText(page), '3 matrículas 2 activas Plantilla.CSV Sin exportar');
    }

    await page.evaluate(() => (window.hostPlan.save_file_as = { result: 'salida' }));
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.startsWith('CSV guardado'));
    assert.equal(await bannerText(page), 'CSV guardado (3 filas) en salida.');
    assert.equal(await statsText(page), '3 matrículas 2 activas Plantilla.CSV');
    const written = await page.evaluate(() => window.hostCalls.at(-1));
    assert.equal(written.command, 'save_file_as');
    const expected = readFileSync(fixture('plantilla.expected.csv'), 'utf8').replace('1234ABC,1,', '1234ABC,10,');
    assert.deepEqual(Buffer.from(written.content), Buffer.from(expected, 'utf8'));
    await shot(page, 'saved');
    await closePage(page);
  });
});

describe('long lists', () => {
  test('thousands of rows: only rows near the view are drawn, focus survives scrolling', async () => {
    const page = await openPage();
    const lines = ['Matrícula,Tarjeta,Propietario'];
    for (let index = 1; index <= 5000; index++) lines.push(`P${index},${index},Propietario ${index}`);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('button:text-is("Importar")')]);
    await chooser.setFiles({ name: 'grande.csv', mimeType: 'text/csv', buffer: Buffer.from(lines.join('\n')) });
    await page.waitForFunction(() => document.querySelector('.banner span')?.textContent.includes('5000'));
    const drawn = await page.locator('tbody tr[data-id]').count();
    assert.ok(drawn > 10 && drawn < 150, `${drawn} rows drawn`);

    const plate = page.locator(plateFields).nth(2);
    await plate.click();
    await plate.press('End');
    await page.locator('.table-wrap').evaluate((wrap) => (wrap.scrollTop = wrap.scrollHeight));
    await page.waitForFunction(() =>
      [...document.querySelectorAll('tbody .col-no')].some((cell) => cell.textContent === '5000'),
    );
    assert.equal(await page.evaluate(() => document.activeElement?.value), 'P3');
    const labels = await page
      .locator('tbody tr[data-id] input[type="checkbox"]')
      .evaluateAll((all) => all.map((box) => box.getAttribute('aria-label')));
    assert.equal(labels.at(-1), 'Seleccionar fila 5000');
    assert.equal(labels[0], 'Seleccionar fila 3');
    // The sticky header stays at the top of the scrolled area.
    const [wrapTop, headTop] = await page.evaluate(() => [
      document.querySelector('.table-wrap').getBoundingClientRect().top,
      document.querySelector('thead th').getBoundingClientRect().top,
    ]);
    assert.ok(Math.abs(headTop - wrapTop) < 2, `header at ${headTop}, area at ${wrapTop}`);
    await shot(page, 'long-list');
    await page.keyboard.type('x');
    assert.equal(await page.evaluate(() => document.activeElement?.value), 'P3X');
    await closePage(page);
  });
});
