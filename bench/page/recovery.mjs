// Measures the main-thread cost of writing the recovery copy of a
// 100,000-row list in the built page, in headless Chromium: after each edit,
// a ping loop in the page records every gap between its turns while the
// copy is written, so the longest gap is the longest task of the write.
// Kept in the browser's storage, and sent to a stand-in for the desktop
// host's bridge (every call made into JSON text, its content copied, and
// posted across a message channel, as the host's bridge does).
// The same loop over a quiet second after each write shows the page's own
// background (garbage collection, a busy machine) for comparison.
// Usage: node bench/page/recovery.mjs PAGE_DIR
import { resolve } from 'node:path';
import { launchBrowser } from '../../ui/tests/browser.mjs';
import { serve } from '../../ui/tests/static-server.mjs';

const pageDir = resolve(process.argv[2] ?? 'build/page');
const rowCount = 100000;
const writes = 7;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// A loop, not Math.max(...values): a ping loop gathers more gaps than a call may take arguments.
const largest = (values) => values.reduce((most, value) => (value > most ? value : most), -Infinity);

function templateCsv() {
  const lines = ['Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado'];
  for (let index = 1; index <= rowCount; index++) {
    lines.push(
      `9${index.toString(36).toUpperCase()}LPR,${index},"Propietario ${index}, grupo ${index % 10}",2024-01-01 00:00:00,2025-12-31 23:59:59,Activo`,
    );
  }
  return Buffer.from(lines.join('\r\n') + '\r\n');
}

/**
 * In the page: a host bridge that costs what the real one costs the page (the
 * call as JSON text, its content copied, a posted message).
 */
function installStandInHost() {
  const channel = new MessageChannel();
  const waiting = new Map();
  let nextId = 1;
  window.copiesSaved = 0;
  channel.port2.onmessage = (event) => {
    // The host reads the call in a process of its own: here only its end is looked at.
    const { id, message } = event.data;
    if (message.startsWith('{"command":"recovery_write"') && message.endsWith('"last":true}}')) window.copiesSaved += 1;
    channel.port2.postMessage({ id });
  };
  channel.port1.onmessage = (event) => {
    waiting.get(event.data.id)?.(null);
    waiting.delete(event.data.id);
  };
  window.lprHost = {
    invoke(command, args, content) {
      const message = JSON.stringify({ command, args });
      return new Promise((resolve) => {
        const id = nextId++;
        waiting.set(id, resolve);
        // Content is copied out of the page as a request body is.
        channel.port1.postMessage({ id, message, content });
      });
    },
  };
}

/**
 * In the page: what changes when a copy is kept (the count kept by the
 * stand-in host, or the newest time of the tab's records in the browser's
 * storage; the records' copies stay Blobs, unread).
 */
function copiesKept() {
  if (window.lprHost) return Promise.resolve(window.copiesSaved);
  return new Promise((resolve) => {
    const request = indexedDB.open('quorel-lpr', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('recovery');
    request.onsuccess = () => {
      const getAll = request.result.transaction('recovery').objectStore('recovery').getAll();
      getAll.onsuccess = () => {
        request.result.close();
        resolve(Math.max(0, ...getAll.result.map((record) => record.savedAt)));
      };
    };
  });
}

/**
 * In the page: `window.gapsWhile(wait)` pings the page over a message
 * channel until `wait` resolves, and gives every gap between its turns (ms).
 */
function installPingLoop() {
  window.gapsWhile = async (wait) => {
    const gaps = [];
    const channel = new MessageChannel();
    let last = performance.now();
    let running = true;
    channel.port1.onmessage = () => {
      const now = performance.now();
      gaps.push(now - last);
      last = now;
      if (running) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
    await wait();
    running = false;
    return gaps;
  };
}

/** In the page: the gaps of the same ping loop over a quiet second, for comparison. */
function quietGaps() {
  return window.gapsWhile(() => new Promise((next) => setTimeout(next, 1000)));
}

/**
 * In the page: edits a plate, waits for the edit to settle, then pings
 * itself until a new copy is kept; gives the gaps between pings (ms) and
 * the time from the edit to the kept copy.
 */
async function editAndMeasure({ round }) {
  const kept = await window.copiesKept();
  const field = document.querySelector('tbody input[data-field="plate"]');
  field.focus();
  const edited = performance.now();
  field.value += String(round % 10);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  await new Promise((next) => setTimeout(next, 300));
  const gaps = await window.gapsWhile(async () => {
    while ((await window.copiesKept()) === kept) await new Promise((next) => setTimeout(next, 20));
  });
  return { gaps, total: performance.now() - edited };
}

async function measure(browser, address, hosted) {
  const page = await browser.context.newPage();
  if (hosted) await page.addInitScript(installStandInHost);
  await page.addInitScript(`window.copiesKept = ${copiesKept.toString()}`);
  await page.addInitScript(installPingLoop);
  await page.goto(address);
  await page.waitForSelector('.app:not([aria-busy])');
  // The file goes in as text, so the page's heap holds no large array of the test's own.
  await page.evaluate((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new TextEncoder().encode(text)], 'plantilla.csv'));
    document
      .querySelector('.app')
      .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, templateCsv().toString());
  await page.waitForSelector('tbody tr[data-id]');
  const worst = [];
  const totals = [];
  const quiet = [];
  for (let round = 0; round < writes; round++) {
    const { gaps, total } = await page.evaluate(editAndMeasure, { round });
    worst.push(largest(gaps));
    totals.push(total);
    quiet.push(largest(await page.evaluate(quietGaps)));
  }
  // The first write warms up the code paths; it counts in the worst figure all the same.
  console.log(
    `recovery write of ${rowCount} rows (${hosted ? 'to the host bridge' : 'to browser storage'}), longest main-thread task per write: ` +
      `worst ${Math.max(...worst).toFixed(1)} ms, median ${median(worst).toFixed(1)} ms over ${writes} writes; ` +
      `edit to kept copy median ${median(totals).toFixed(0)} ms; ` +
      `the same page quiet for a second: longest gap worst ${Math.max(...quiet).toFixed(1)} ms, median ${median(quiet).toFixed(1)} ms`,
  );
  await page.close();
}

const { server, address } = await serve(pageDir);
const browser = await launchBrowser();
try {
  await measure(browser, address, false);
  await measure(browser, address, true);
} finally {
  await browser.close();
  server.close();
}
