// The Windows program started with a file ("Abrir con", or a file dropped on
// its icon: Windows passes either as the program's one argument), seen in
// its page in Debian's Chromium: a readable file is imported at once, rows
// and load message as if picked in the open dialog, and "Exportar CSV"
// proposes the CSV's name in the file's own folder, which Return accepts; a
// missing file shows the open's failure message over an empty list, and the
// page still reaches the program, which has handed its path out once.
// Usage (from tests/windows/open_with_test.sh), with DISPLAY set:
//   node start_file_flow.mjs CONFIG.json
// The browser is opened on the program's own start page, as Edge is, and
// must follow it to the page, which takes the start page away.
// CONFIG: address (the page's, with its secret); startPage and
// startPageAddress (the start page's Linux path and file: address);
// fileName (the base name of
// the file given); rows (the Linux converter's --json rows of it, or null
// when the file is missing); savedName (the name the export proposes);
// shot (the path of the page's screen).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { openAppWindow } from './app_window.mjs';
import { assertShownRows } from './shown_rows.mjs';

const config = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const bannerText = () => document.querySelector('.banner span')?.textContent ?? '';
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8', timeout: 30_000 }).trim();

/** Accepts what Wine's save dialog proposes, once it shows: Return. */
async function acceptSaveDialog() {
  for (const until = Date.now() + 90_000; Date.now() < until; await sleep(250)) {
    let dialog;
    try {
      [dialog] = xdotool('search', '--onlyvisible', '--name', '^Guardar CSV LPR$').split('\n');
    } catch {
      continue; // xdotool search fails while no window matches
    }
    await sleep(1000);
    // There is no window manager to give it the keyboard.
    xdotool('windowraise', dialog);
    xdotool('windowfocus', '--sync', dialog);
    xdotool('key', '--clearmodifiers', 'Return');
    return;
  }
  throw new Error('no save dialog appeared within 90 s');
}

let appWindow;
let step = 'starting Chromium';
try {
  appWindow = await openAppWindow(config.startPageAddress, new URL(config.address).origin);
  const { page } = appWindow;
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  step = 'loading the page';
  await page.waitForSelector('.app:not([aria-busy])', { timeout: 60_000 });
  assert.equal(page.url(), config.address, 'the start page leads to the address with the secret');
  assert.equal(existsSync(config.startPage), false, 'the start page is gone once the page is served');
  if (config.rows) {
    step = `importing ${config.fileName} at start`;
    await assertShownRows(page, config.rows);
    assert.equal(
      await page.evaluate(bannerText),
      `${config.rows.length} matrículas cargadas desde ${config.fileName}`,
      'the load message names the file given',
    );
    await page.screenshot({ path: config.shot });
    step = 'exporting under the proposed name';
    await page.click('button:text-is("Exportar CSV")');
    await acceptSaveDialog();
    await page.waitForFunction(
      (text) => document.querySelector('.banner span')?.textContent === text,
      `CSV guardado (${config.rows.length} filas) en ${config.savedName}.`,
      { timeout: 60_000 },
    );
  } else {
    step = `reporting the missing ${config.fileName}`;
    await page.waitForFunction(
      (text) => document.querySelector('.banner.banner-error span')?.textContent.startsWith(text),
      'No se pudo abrir el archivo.',
      { timeout: 60_000 },
    );
    assert.equal(await page.locator('tbody tr').count(), 0, 'a missing start file loads nothing');
    await page.screenshot({ path: config.shot });
  }
  step = 'asking the program again';
  assert.equal(
    await page.evaluate(() => window.lprHost.invoke('take_start_file', {})),
    null,
    'the program hands its start file out once',
  );
  assert.deepEqual(errors, [], 'no script errors in the page');
  console.log(`start file: ${config.rows ? `${config.rows.length} rows imported` : 'missing, reported'}`);
} catch (error) {
  console.error(`FAIL while ${step}: ${error.message}`);
  process.exitCode = 1;
} finally {
  await appWindow?.close();
}
