// The Windows program used as a user uses it: its page, opened from the
// address its browser was started with, in Debian's Chromium (an app window
// on the X display that Wine draws on); the open dialog cancelled, then a
// template imported through it, one field edited, the save dialog cancelled,
// then the list exported through it, and the file written compared byte for
// byte with the Linux converter's output after the same edit; last, the
// window closed with a change not exported, which the browser's own
// question guards. The dialogs are found by their titles and driven with
// xdotool.
// Usage (from tests/windows/desktop_test.sh), with DISPLAY set:
//   node user_flow.mjs CONFIG.json
// CONFIG: address; fixture (its Windows path) and fixtureName; rows (the
// Linux converter's --json rows of the fixture) and expected (its CSV of the
// fixture); target (the Windows path to save to) and saved (that path here);
// defaultName (the name the save dialog should propose); shots (the folder
// for screens of the whole display and of the page).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openAppWindow } from './app_window.mjs';
import { assertShownRows } from './shown_rows.mjs';

const config = JSON.parse(readFileSync(process.argv[2], 'utf8'));
mkdirSync(config.shots, { recursive: true });
// Screens of an earlier failure would mislead.
for (const name of ['failure.png', 'failure-page.png', 'expected.csv', 'saved.csv']) {
  rmSync(join(config.shots, name), { force: true });
}
const editedOwner = 'Roberto Núñez';
const unexportedOwner = 'Cambio sin exportar';
const openTitle = 'Abrir plantilla LPR';
const saveTitle = 'Guardar CSV LPR';

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

/** The whole X screen (browser window and Wine's dialogs) as a PNG. */
function screen(name) {
  const path = join(config.shots, `${name}.png`);
  try {
    execFileSync('sh', ['-c', 'xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$1"', 'screen', path]);
  } catch (error) {
    console.error(`could not take the screenshot ${path}: ${error.message}`);
  }
  return path;
}

// A stuck X call ends the test, not the machine's patience.
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8', timeout: 30_000 }).trim();

/** The visible window with exactly this title, waited for. */
async function waitForWindow(title, what) {
  const pattern = `^${title}$`;
  for (const until = Date.now() + 90_000; Date.now() < until; await sleep(250)) {
    try {
      const found = xdotool('search', '--onlyvisible', '--name', pattern).split('\n').filter(Boolean);
      if (found.length > 0) return found[0];
    } catch {
      // xdotool search fails while no window matches
    }
  }
  throw new Error(`${what}: no window titled "${title}" appeared within 90 s`);
}

async function waitForWindowGone(title, what) {
  for (const until = Date.now() + 60_000; Date.now() < until; await sleep(250)) {
    try {
      xdotool('search', '--onlyvisible', '--name', `^${title}$`);
    } catch {
      return;
    }
  }
  throw new Error(`${what}: the window "${title}" was still open after 60 s`);
}

/**
 * Whether the dialog is stacked above the browser's windows, in the X
 * server's own order (xwininfo lists the screen's windows top first).
 */
function inFront(dialog) {
  const stacking = execFileSync('xwininfo', ['-root', '-children'], { encoding: 'utf8', timeout: 30_000 })
    .split('\n')
    .map((line) => line.match(/^\s+(0x[0-9a-f]+) /)?.[1])
    .filter(Boolean)
    .map(Number);
  const browser = xdotool('search', '--onlyvisible', '--class', 'chromium').split('\n').map(Number);
  const place = (window) => stacking.indexOf(window);
  return browser.every((window) => place(Number(dialog)) < place(window));
}

/** Gives the dialog the keyboard (there is no window manager to do it). */
function focus(dialog) {
  xdotool('windowraise', dialog);
  xdotool('windowfocus', '--sync', dialog);
}

/**
 * Puts a path in the dialog's file-name field and confirms it. The path goes
 * through the clipboard: Wine reads the keyboard map once, so letters that
 * xdotool types by remapping a key (ñ) would not arrive.
 */
async function enterPath(dialog, path) {
  execFileSync('xclip', ['-selection', 'clipboard', '-t', 'UTF8_STRING'], {
    input: path,
    stdio: ['pipe', 'ignore', 'ignore'],
    timeout: 30_000,
  });
  focus(dialog);
  await sleep(300);
  xdotool('key', '--clearmodifiers', 'ctrl+a');
  xdotool('key', '--clearmodifiers', 'ctrl+v');
  await sleep(300);
  xdotool('key', '--clearmodifiers', 'Return');
}

/** Closes the dialog as a user who changed their mind: Escape. */
async function cancel(dialog) {
  focus(dialog);
  await sleep(300);
  xdotool('key', '--clearmodifiers', 'Escape');
}

/** The text of the focused field of the dialog, through the clipboard. */
async function fieldText(dialog) {
  focus(dialog);
  xdotool('key', '--clearmodifiers', 'ctrl+a');
  xdotool('key', '--clearmodifiers', 'ctrl+c');
  await sleep(500);
  return execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', timeout: 30_000 });
}

/** The Linux converter's CSV with the owner of record `index` replaced. */
function withOwner(csv, index, owner) {
  const lines = csv.split('\r\n');
  const fields = lines[index + 1].split(',');
  assert.ok(!lines[index + 1].includes('"'), `record ${index + 1} of the expected file is plain`);
  fields[3] = owner;
  lines[index + 1] = fields.join(',');
  return lines.join('\r\n');
}

let appWindow;
let page;
let step = 'starting Chromium';
try {
  appWindow = await openAppWindow(config.address);
  ({ page } = appWindow);
  step = 'loading the page';
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.waitForSelector('.app:not([aria-busy])', { timeout: 60_000 });
  assert.equal(await page.evaluate(() => typeof window.lprHost?.invoke), 'function', 'the page has the host bridge');
  await page.screenshot({ path: join(config.shots, 'page-start.png') });

  step = 'cancelling the open dialog';
  await page.click('button:text-is("Importar")');
  await cancel(await waitForWindow(openTitle, step));
  await waitForWindowGone(openTitle, step);
  await sleep(1000);
  assert.equal(await page.locator('.banner').count(), 0, 'a cancelled open dialog shows no message');
  assert.equal(await page.locator('tbody tr').count(), 0, 'a cancelled open dialog loads nothing');

  step = 'importing through the open dialog';
  await page.click('button:text-is("Importar")');
  const openDialog = await waitForWindow(openTitle, step);
  await sleep(1000);
  screen('open-dialog');
  assert.ok(inFront(openDialog), 'the open dialog is in front of the browser window');
  await enterPath(openDialog, config.fixture);
  await waitForWindowGone(openTitle, step);
  await assertShownRows(page, config.rows);
  assert.equal(
    await page.locator('.banner span').textContent(),
    `${config.rows.length} matrículas cargadas desde ${config.fixtureName}`,
    'the load message names the file picked',
  );

  step = 'editing a row';
  const edited = config.rows.length - 1;
  await page.locator('tbody tr').nth(edited).locator('input[data-field="owner"]').fill(editedOwner);
  await page.screenshot({ path: join(config.shots, 'page-edited.png') });

  step = 'cancelling the save dialog';
  const loaded = await page.locator('.banner span').textContent();
  await page.click('button:text-is("Exportar CSV")');
  await cancel(await waitForWindow(saveTitle, step));
  await waitForWindowGone(saveTitle, step);
  await sleep(1000);
  assert.equal(await page.locator('.banner span').textContent(), loaded, 'a cancelled save dialog shows no message');
  assert.equal(
    await page.locator('.pill.warn').textContent(),
    'Sin exportar',
    'a cancelled save leaves the list unexported',
  );

  step = 'exporting through the save dialog';
  await page.click('button:text-is("Exportar CSV")');
  const saveDialog = await waitForWindow(saveTitle, step);
  await sleep(1000);
  screen('save-dialog');
  assert.ok(inFront(saveDialog), 'the save dialog is in front of the browser window');
  assert.equal(await fieldText(saveDialog), config.defaultName, 'the save dialog proposes the default name');
  await enterPath(saveDialog, config.target);
  await waitForWindowGone(saveTitle, step);
  await page.waitForFunction(
    (text) => document.querySelector('.banner span')?.textContent === text,
    `CSV guardado (${config.rows.length} filas) en ${config.target.split('\\').pop()}.`,
    { timeout: 60_000 },
  );
  await page.screenshot({ path: join(config.shots, 'page-exported.png') });
  const expected = withOwner(readFileSync(config.expected, 'utf8'), edited, editedOwner);
  const saved = readFileSync(config.saved);
  if (!saved.equals(Buffer.from(expected, 'utf8'))) {
    writeFileSync(join(config.shots, 'expected.csv'), expected);
    writeFileSync(join(config.shots, 'saved.csv'), saved);
    assert.fail(`the saved file differs from the expected one (both kept in ${config.shots})`);
  }
  assert.deepEqual(errors, [], 'no script errors in the page');

  // As in the Edge app window, closing a page with unexported changes raises
  // the browser's own before-unload question; staying keeps the page and its list.
  step = 'closing the window with a change not exported';
  const owner = page.locator('tbody tr').nth(0).locator('input[data-field="owner"]');
  await owner.fill(unexportedOwner);
  await page.locator('.pill.warn').waitFor({ timeout: 30_000 });
  const closeAnswering = async (leave) => {
    const asked = page.waitForEvent('dialog', { timeout: 30_000 });
    await page.close({ runBeforeUnload: true });
    const question = await asked;
    const closed = leave ? page.waitForEvent('close', { timeout: 30_000 }) : null;
    await (leave ? question.accept() : question.dismiss());
    await closed;
    return question.type();
  };
  assert.equal(await closeAnswering(false), 'beforeunload', 'closing with a change not exported asks first');
  await sleep(500);
  assert.equal(page.isClosed(), false, 'staying keeps the window');
  assert.equal(await owner.inputValue(), unexportedOwner, 'staying keeps the list');
  assert.equal(await page.locator('.pill.warn').textContent(), 'Sin exportar', 'the change is still not exported');
  await page.screenshot({ path: join(config.shots, 'page-stayed.png') });
  assert.equal(await closeAnswering(true), 'beforeunload', 'asked again when closing again');
  assert.ok(page.isClosed(), 'leaving closes the window');
  console.log(
    `user flow: imported ${config.rows.length} rows, edited one, saved the same bytes as the Linux converter;` +
      ' closing with a change not exported asked first',
  );
} catch (error) {
  console.error(`FAIL while ${step}: ${error.message}`);
  console.error(`screen kept as ${screen('failure')}`);
  if (page) await page.screenshot({ path: join(config.shots, 'failure-page.png') }).catch(() => {});
  process.exitCode = 1;
} finally {
  await appWindow?.close();
}
