// Measures the comparison with the system in the built page, in headless
// Chromium: a 100,000-row list compared with a 100,000-row system CSV (10 %
// of it different), from reading the picked file to the drawn marks; the
// list compared again after an edit; and typing one character in a plate
// field while the comparison stands.
// Usage: node bench/page/comparison.mjs PAGE_DIR
import { resolve } from 'node:path';
import { launchBrowser } from '../../ui/tests/browser.mjs';
import { serve } from '../../ui/tests/static-server.mjs';

const pageDir = resolve(process.argv[2] ?? 'build/page');
const rowCount = 100000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) =>
  `median ${median(values).toFixed(1)} ms, min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)}`;

const plate = (index) => `9${index.toString(36).toUpperCase()}LPR`;

function listCsv() {
  const lines = ['Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado'];
  for (let index = 1; index <= rowCount; index++)
    lines.push(`${plate(index)},${index},Propietario ${index},2024-01-01 00:00:00,2025-12-31 23:59:59,Activo`);
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

// Every tenth row differs: a plate only in the system (and so one only in
// the list), another card, another end, another status, in turn.
function systemCsv() {
  const lines = ['No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,'];
  for (let index = 1; index <= rowCount; index++) {
    const kind = index % 10 === 0 ? (index / 10) % 4 : -1;
    const number = kind === 0 ? `8${index.toString(36).toUpperCase()}SYS` : plate(index);
    const card = kind === 1 ? index + rowCount : index;
    const end = kind === 2 ? '2026-01-31 23:59:59' : '31/12/2025 23:59:59';
    const status = kind === 3 ? 'Inactive' : 'Active';
    lines.push(`${index},${number},${card},Propietario ${index},2024-01-01 00:00:00,${end},${status}`);
  }
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

const { server, address } = await serve(pageDir);
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(address);
  await page.waitForSelector('.app:not([aria-busy])');
  const list = listCsv();
  const system = systemCsv();
  const choose = async (button, name, buffer) => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click(`button:text-is("${button}")`)]);
    await chooser.setFiles({ name, mimeType: 'text/csv', buffer });
  };
  await choose('Importar', 'plantilla.csv', list);
  await page.waitForSelector('tbody tr[data-id]');
  // The clock starts when the page reads the picked file.
  await page.evaluate(() => {
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      window.readStarted = performance.now();
      return read.call(this);
    };
  });
  const marks = [];
  for (let run = 0; run < 3; run++) {
    if (run > 0) {
      await page.click('button:text-is("Quitar comparación")');
      await page.waitForSelector('.comparison', { state: 'detached' });
    }
    await choose('Comparar con el sistema…', 'sistema.csv', system);
    marks.push(
      await page.evaluate(
        () =>
          new Promise((done) => {
            const check = () => {
              if (document.querySelector('tbody .compare-mark')) {
                document.body.offsetHeight;
                done(performance.now() - window.readStarted);
              } else requestAnimationFrame(check);
            };
            check();
          }),
      ),
    );
  }
  console.log(
    `${rowCount} rows compared with a ${rowCount}-row system CSV, file read to drawn marks: ${spread(marks)}`,
  );
  console.log(`  ${await page.locator('.comparison-bar [role="status"]').textContent()}`);

  const typing = await page.evaluate(async () => {
    const times = [];
    for (let index = 0; index < 25; index++) {
      const field = document.querySelectorAll('tbody input[data-field="plate"]')[1];
      field.focus();
      const start = performance.now();
      field.value += 'X';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((next) => setTimeout(next, 0));
      document.body.offsetHeight;
      times.push(performance.now() - start);
      await new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
    }
    return times;
  });
  console.log(`typing one character with ${rowCount} rows and the comparison standing: ${spread(typing.slice(3))}`);

  // The comparison made again once typing pauses (150 ms after the last
  // edit), seen as the page's long tasks (50 ms and more) around it.
  const again = await page.evaluate(async () => {
    const tasks = [];
    const observer = new PerformanceObserver((found) => tasks.push(...found.getEntries().map((task) => task.duration)));
    observer.observe({ type: 'longtask' });
    for (let index = 0; index < 5; index++) {
      const field = document.querySelectorAll('tbody input[data-field="plate"]')[2];
      field.value += 'Y';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((next) => setTimeout(next, 400));
    }
    observer.disconnect();
    return tasks;
  });
  console.log(
    `compared again after 5 pauses: ${again.length} long tasks` +
      (again.length ? ` (${spread(again)})` : ' (each under 50 ms)'),
  );
  await page.close();
} finally {
  await browser.close();
  server.close();
}
