// Measures editing a large list in the built page, in headless Chromium, at
// 100,000 and 1,000,000 rows (a dropped CSV, about 2 % repeated plates):
// from the key press or click to the laid-out table, for typing one
// character in a plate field, undo of that edit, one keystroke of a search
// (typed and erased character by character) and sorting by plate.
// Usage: node bench/page/large_list.mjs PAGE_DIR [ROW_COUNT...]
import { resolve } from 'node:path';
import { launchBrowser } from '../../ui/tests/browser.mjs';
import { serve } from '../../ui/tests/static-server.mjs';

const pageDir = resolve(process.argv[2] ?? 'build/page');
const rowCounts = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [100000, 1000000];
const targets = {
  100000: { typing: 16, undo: 30, search: 16, sort: 250 },
  1000000: { typing: 16, undo: 30, search: 100, sort: 250 },
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) =>
  `median ${median(values).toFixed(1)} ms, min ${values.reduce((a, b) => Math.min(a, b)).toFixed(1)}, ` +
  `max ${values.reduce((a, b) => Math.max(a, b)).toFixed(1)}`;

/** The CSV, built in the page (a million rows are too many to hand over as an array). */
function makeCsv(rowCount) {
  const lines = ['Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado'];
  for (let index = 1; index <= rowCount; index++) {
    const scrambled = (index * 7919 + 13) % rowCount;
    const plate = `${(index % 50 === 0 ? scrambled >> 1 : scrambled).toString(36).toUpperCase()}LPR`;
    lines.push(
      `${plate},${index},Propietario ${index} grupo${index % 10},2024-01-01 00:00:00,2025-12-31 23:59:59,Activo`,
    );
  }
  return new TextEncoder().encode(lines.join('\r\n') + '\r\n');
}

/** In the page: runs `act`, then waits for the redraw and forces layout; milliseconds taken. */
function helpersInPage(makeCsvSource) {
  window.makeCsv = new Function(`return (${makeCsvSource})`)();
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
  window.dropCsv = (rowCount) =>
    new Promise((done) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([window.makeCsv(rowCount)], 'plantilla.csv'));
      document
        .querySelector('.app')
        .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      const check = () => {
        const banner = document.querySelector('.banner span')?.textContent ?? '';
        if (banner.startsWith(`${rowCount} `) && document.querySelector('tbody tr[data-id]')) done();
        else setTimeout(check, 10);
      };
      check();
    });
}

const { server, address } = await serve(pageDir);
const browser = await launchBrowser();
try {
  for (const rowCount of rowCounts) {
    const target = targets[rowCount] ?? targets[1000000];
    const page = await browser.context.newPage();
    await page.goto(address);
    await page.waitForSelector('.app:not([aria-busy])');
    await page.evaluate(helpersInPage, makeCsv.toString());
    await page.evaluate((count) => window.dropCsv(count), rowCount);
    await page.evaluate(() => document.querySelector('.banner button')?.click());

    // Typing in the second plate field, then undo of each character typed.
    const { typing, undo } = await page.evaluate(async () => {
      const typing = [];
      const undo = [];
      for (let run = 0; run < 15; run++) {
        const field = document.querySelectorAll('tbody input[placeholder="3339HMH"]')[1];
        field.focus();
        typing.push(
          await window.timed(() => {
            field.value += 'x';
            field.dispatchEvent(new Event('input', { bubbles: true }));
          }),
        );
        field.blur();
        await new Promise((next) => setTimeout(next, 0));
        undo.push(await window.timed(() => window.press('z', { ctrlKey: true })));
      }
      return { typing, undo };
    });
    console.log(
      `typing one character with ${rowCount} rows: ${spread(typing.slice(3))} (target < ${target.typing} ms)`,
    );
    console.log(`undo of one field edit with ${rowCount} rows: ${spread(undo.slice(3))} (target < ${target.undo} ms)`);

    // Search keystrokes: "grupo3" typed and erased character by character, twice.
    const search = await page.evaluate(async () => {
      const box = document.querySelector('.search');
      const times = [];
      const word = 'grupo3';
      const texts = [];
      for (let length = 1; length <= word.length; length++) texts.push(word.slice(0, length));
      for (let length = word.length - 1; length >= 0; length--) texts.push(word.slice(0, length));
      for (let round = 0; round < 2; round++) {
        for (const text of texts) {
          times.push(
            await window.timed(() => {
              box.value = text;
              box.dispatchEvent(new Event('input', { bubbles: true }));
            }),
          );
        }
      }
      return times;
    });
    console.log(`search keystroke with ${rowCount} rows: ${spread(search)} (target < ${target.search} ms)`);

    const sort = await page.evaluate(async () => {
      const times = [];
      for (let run = 0; run < 6; run++) {
        times.push(
          await window.timed(() =>
            [...document.querySelectorAll('thead button.sort')]
              .find((button) => button.textContent.trim().startsWith('Matrícula'))
              .click(),
          ),
        );
      }
      return times;
    });
    console.log(`sort by plate, ${rowCount} rows: ${spread(sort)} (target < ${target.sort} ms)`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
