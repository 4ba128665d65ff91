// Measures list editing in the built page, in headless Chromium, on a
// 100,000-row list: from the key press or click to the laid-out table, for
// undo of one field edit, "Activar" on 10,000 selected rows, sorting by
// plate and toggling "Solo con avisos"; and pasting 100,000 rows into an
// empty list until the table is drawn.
// Usage: node bench/page/editing.mjs PAGE_DIR
import { resolve } from 'node:path';
import { launchBrowser } from '../../ui/tests/browser.mjs';
import { serve } from '../../ui/tests/static-server.mjs';

const pageDir = resolve(process.argv[2] ?? 'build/page');
const rowCount = 100000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) =>
  `median ${median(values).toFixed(1)} ms, min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}`;

/** Rows in scrambled plate order, one in ten inactive (owner "grupo3"), some plates repeated; every plate has a digit, as a header row asks. */
function rowsText(separator) {
  const lines = [['Matrícula', 'Tarjeta', 'Propietario', 'Inicio', 'Fin', 'Estado'].join(separator)];
  for (let index = 1; index <= rowCount; index++) {
    const scrambled = (index * 7919 + 13) % rowCount;
    const plate = `9${(index % 97 === 0 ? scrambled >> 1 : scrambled).toString(36).toUpperCase()}LPR`;
    const group = index % 10;
    lines.push(
      [
        plate,
        index,
        `Propietario ${index} grupo${group}`,
        '2024-01-01 00:00:00',
        '2025-12-31 23:59:59',
        group === 3 ? 'Inactivo' : 'Activo',
      ].join(separator),
    );
  }
  return lines.join('\r\n') + '\r\n';
}

/** In the page: runs `act`, then waits for the redraw and forces layout; milliseconds taken. */
function timedInPage() {
  window.timed = async (act) => {
    const start = performance.now();
    act();
    await new Promise((next) => setTimeout(next, 0));
    document.body.offsetHeight;
    const taken = performance.now() - start;
    await new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
    return taken;
  };
  window.press = (key, options = {}) =>
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options }));
  window.clickButton = (selector, text) =>
    [...document.querySelectorAll(selector)].find((button) => button.textContent.trim().startsWith(text)).click();
}

const { server, address } = await serve(pageDir);
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(address);
  await page.waitForSelector('.app:not([aria-busy])');
  await page.evaluate(timedInPage);

  // Paste of 100,000 rows into the empty list, until the table is drawn.
  const pasteTimes = [];
  const tsv = rowsText('\t');
  for (let run = 0; run < 3; run++) {
    pasteTimes.push(
      await page.evaluate(
        async ({ text, rowCount }) => {
          document.activeElement?.blur();
          window.confirm = () => true;
          window.clickButton('.topbar-actions button', 'Nueva lista');
          await new Promise((next) => setTimeout(next, 0));
          const data = new DataTransfer();
          data.setData('text/plain', text);
          const start = performance.now();
          document.body.dispatchEvent(
            new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
          );
          while (!(
            document.querySelector('.banner span')?.textContent === `${rowCount} matrículas pegadas` &&
            document.querySelector('tbody tr[data-id]')
          )) {
            await new Promise((next) => setTimeout(next, 0));
          }
          document.body.offsetHeight;
          return performance.now() - start;
        },
        { text: tsv, rowCount },
      ),
    );
  }
  console.log(`paste ${rowCount} tab-separated rows to drawn table: ${spread(pasteTimes)} (target < 1000 ms)`);
  await page.evaluate(() => document.querySelector('.banner button')?.click());

  // Undo of one field edit: an edit in a plate field, the focus out, Ctrl+Z.
  const undoTimes = await page.evaluate(async () => {
    const times = [];
    for (let run = 0; run < 15; run++) {
      const field = document.querySelectorAll('tbody input[data-field="plate"]')[1];
      field.focus();
      field.value = `${field.value}X`;
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.blur();
      await new Promise((next) => setTimeout(next, 0));
      times.push(await window.timed(() => window.press('z', { ctrlKey: true })));
    }
    return times;
  });
  console.log(`undo of one field edit with ${rowCount} rows: ${spread(undoTimes.slice(3))} (target < 50 ms)`);

  // "Activar" / "Desactivar" on the 10,000 rows of one owner group, selected through the search.
  const bulkTimes = await page.evaluate(async () => {
    const search = document.querySelector('.search');
    const type = async (text) => {
      search.value = text;
      search.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((next) => setTimeout(next, 0));
    };
    await type('grupo3');
    await new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
    // The pasted rows are all selected: the header box starts ticked.
    const all = () => document.querySelector('thead input[type="checkbox"]');
    if (all().checked) {
      all().click();
      await new Promise((next) => setTimeout(next, 0));
    }
    all().click();
    await new Promise((next) => setTimeout(next, 0));
    await type('');
    const times = [];
    for (let run = 0; run < 10; run++) {
      times.push(
        await window.timed(() => window.clickButton('.toolbar button', run % 2 === 0 ? 'Activar' : 'Desactivar')),
      );
    }
    return times;
  });
  const activeText = await page.locator('.stats span').nth(1).textContent();
  console.log(
    `"Activar"/"Desactivar" on the 10000 selected rows of ${rowCount} (${activeText} after): ${spread(bulkTimes)} (target < 50 ms)`,
  );

  const sortTimes = await page.evaluate(async () => {
    const times = [];
    for (let run = 0; run < 10; run++) {
      times.push(await window.timed(() => window.clickButton('thead button.sort', 'Matrícula')));
    }
    return times;
  });
  console.log(`sort by plate, ${rowCount} rows: ${spread(sortTimes)} (target < 50 ms)`);

  const filterTimes = await page.evaluate(async () => {
    const times = [];
    for (let run = 0; run < 10; run++) {
      times.push(await window.timed(() => window.clickButton('.toolbar button.toggle', 'Solo con avisos')));
    }
    return times;
  });
  console.log(`toggling "Solo con avisos", ${rowCount} rows: ${spread(filterTimes)} (target < 50 ms)`);
  await page.close();
} finally {
  await browser.close();
  server.close();
}
