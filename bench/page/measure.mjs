// Measures the built page in headless Chromium: the delay from typing one
// character in a plate field to the laid-out screen with 10,000 and 100,000
// rows, the time from dropping a 100,000-row CSV (and .xlsx, when given) to
// the drawn table, and the bytes of script, stylesheet and wasm.
// Usage: node bench/page/measure.mjs PAGE_DIR [XLSX_FILE]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchBrowser } from '../../ui/tests/browser.mjs';
import { serve } from '../../ui/tests/static-server.mjs';

const pageDir = resolve(process.argv[2] ?? 'build/page');
const xlsxFile = process.argv[3];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const spread = (values) =>
  `median ${median(values).toFixed(1)} ms, min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}`;

function templateCsv(rowCount) {
  const lines = ['Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado'];
  for (let index = 1; index <= rowCount; index++) {
    lines.push(
      `9${index.toString(36).toUpperCase()}LPR,${index},Propietario ${index},2024-01-01 00:00:00,2025-12-31 23:59:59,Activo`,
    );
  }
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

/** In the page: drops a file and resolves with the milliseconds until the table is drawn. */
async function dropAndWait({ name, bytes, expected }) {
  [...document.querySelectorAll('.banner button')].find((button) => button.textContent === 'Cerrar')?.click();
  await new Promise((next) => setTimeout(next, 0));
  return new Promise((done) => {
    const file = new File([new Uint8Array(bytes)], name);
    const transfer = new DataTransfer();
    transfer.items.add(file);
    const start = performance.now();
    const check = () => {
      const banner = document.querySelector('.banner span')?.textContent ?? '';
      if (banner.startsWith(`${expected} `) && document.querySelector('tbody tr[data-id]')) {
        document.body.offsetHeight;
        done(performance.now() - start);
      } else {
        setTimeout(check, 0);
      }
    };
    document
      .querySelector('.app')
      .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    check();
  });
}

/** A template of `plateCount` rows among `leftOutCount` rows that hold no plate. */
function leftOutCsv(plateCount, leftOutCount) {
  const lines = ['Matrícula,Tarjeta,Propietario'];
  for (let index = 1; index <= leftOutCount; index++) {
    lines.push(`Nota suelta ${index},,Sin vehículo ${index}`);
    if (index <= plateCount) lines.push(`9${index.toString(36).toUpperCase()}LPR,${index},Propietario ${index}`);
  }
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

/** In the page: opens the import report and resolves with the milliseconds until it is drawn and laid out. */
async function openReportAndWait() {
  const start = performance.now();
  [...document.querySelectorAll('.banner button')].find((button) => button.textContent === 'Ver informe').click();
  return new Promise((done) => {
    const check = () => {
      if (document.querySelector('dialog.report-dialog[open] .report-table tbody tr')) {
        document.body.offsetHeight;
        done(performance.now() - start);
      } else {
        setTimeout(check, 0);
      }
    };
    check();
  });
}

/** In the page: closes the report. */
async function closeReport() {
  document.querySelector('dialog.report-dialog button')?.click();
  await new Promise((next) => setTimeout(next, 0));
}

/** In the page: types characters in the second plate field, one per measurement. */
async function typeAndMeasure(count) {
  const times = [];
  for (let index = 0; index < count; index++) {
    const field = document.querySelectorAll('tbody input[data-field="plate"]')[1];
    field.focus();
    const start = performance.now();
    field.value += 'x';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    await new Promise((next) => setTimeout(next, 0));
    document.body.offsetHeight;
    times.push(performance.now() - start);
    await new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
  }
  return times;
}

const { server, address } = await serve(pageDir);
const browser = await launchBrowser();
try {
  const assets = readdirSync(join(pageDir, 'assets'));
  const bytes = assets.reduce((sum, name) => sum + statSync(join(pageDir, 'assets', name)).size, 0);
  console.log(`page size: ${bytes} bytes of script, stylesheet and wasm (${assets.join(', ')}); limit 450000`);

  for (const rowCount of [10000, 100000]) {
    const page = await browser.context.newPage();
    await page.goto(address);
    await page.waitForSelector('.app');
    const csv = [...templateCsv(rowCount)];
    const loads = [];
    for (let run = 0; run < 3; run++)
      loads.push(await page.evaluate(dropAndWait, { name: 'plantilla.csv', bytes: csv, expected: rowCount }));
    console.log(`import ${rowCount}-row CSV to drawn table: ${spread(loads)}`);
    const typing = await page.evaluate(typeAndMeasure, 25);
    console.log(`typing one character with ${rowCount} rows: ${spread(typing.slice(3))}`);
    await page.close();
  }

  if (xlsxFile) {
    const page = await browser.context.newPage();
    await page.goto(address);
    await page.waitForSelector('.app');
    const workbook = [...readFileSync(xlsxFile)];
    const loads = [];
    for (let run = 0; run < 3; run++)
      loads.push(await page.evaluate(dropAndWait, { name: 'plantilla.xlsx', bytes: workbook, expected: 100000 }));
    console.log(`import 100000-row .xlsx to drawn table: ${spread(loads)}`);
    await page.close();
  }

  {
    const page = await browser.context.newPage();
    await page.goto(address);
    await page.waitForSelector('.app');
    const csv = [...leftOutCsv(100, 10000)];
    await page.evaluate(dropAndWait, { name: 'plantilla.csv', bytes: csv, expected: 100 });
    const opens = [];
    for (let run = 0; run < 5; run++) {
      opens.push(await page.evaluate(openReportAndWait));
      await page.evaluate(closeReport);
    }
    console.log(`open the report of an import that left out 10000 rows: ${spread(opens)}; limit 100 ms`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
