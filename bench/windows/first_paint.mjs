// Times the Windows program's start under Wine to the first contentful paint
// of its page in Chromium (see bench/windows.sh), and Chromium's own start on
// the same page from a static server.
// Usage: node first_paint.mjs QUOREL_LPR_EXE PAGE_DIR WORK_DIR RUNS
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve } from '../../ui/tests/static-server.mjs';
import { openAppWindow } from '../../tests/windows/app_window.mjs';

const [program, pageDir, work, runsText] = process.argv.slice(2);
const runs = Number(runsText);
const log = join(work, 'command-line');
const stop = join(work, 'stop');
const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

/**
 * The wall-clock time of the page's first contentful paint, waited for, and
 * how long the page's files took to arrive: from the navigation's start to
 * the end of the last file (document, script, style, core) received before
 * that paint, the server's share of it.
 */
async function firstPaint(page) {
  for (const until = Date.now() + 60_000; Date.now() < until; await sleep(20)) {
    const found = await page.evaluate(() => {
      const entry = performance.getEntriesByName('first-contentful-paint')[0];
      if (!entry) return null;
      const files = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const received = files.map((file) => file.responseEnd).filter((end) => end <= entry.startTime);
      const navigation = performance.getEntriesByType('navigation')[0];
      return { paint: performance.timeOrigin + entry.startTime, files: Math.max(...received) - navigation.startTime };
    });
    if (found !== null) return found;
  }
  throw new Error('no first contentful paint within 60 s');
}

/** Chromium alone: the app window on the page from the static server. */
async function bareStart(address) {
  const started = Date.now();
  const window = await openAppWindow(address);
  try {
    const { paint, files } = await firstPaint(window.page);
    return { paint: paint - started, files };
  } finally {
    await window.close();
  }
}

/**
 * The program: wine quorel-lpr.exe, then Chromium on the address the start
 * page it hands its browser leads to. The stand-in's own start (a Wine process) lies between the
 * two, so the program's share ends when it creates the browser's process,
 * and Chromium's share starts when Chromium is launched.
 */
async function programStart() {
  rmSync(log, { force: true });
  rmSync(stop, { force: true });
  const env = { ...process.env, LPR_STAND_IN_LOG: log, LPR_STAND_IN_STOP: stop };
  const started = Date.now();
  const child = spawn('wine', [program], { env, stdio: 'ignore' });
  const ended = new Promise((resolve) => child.on('exit', resolve));
  try {
    while (!existsSync(log)) {
      if (Date.now() - started > 60_000) throw new Error('the program started no browser within 60 s');
      await sleep(2);
    }
    const launched = Date.now();
    const record = readFileSync(log, 'utf8');
    const address = record.match(/http:\/\/127\.0\.0\.1:\d+\/index\.html\?opened=[0-9a-f]+#[0-9a-f]+/)[0];
    const created = Number(record.match(/^created (\d+)$/m)[1]);
    const window = await openAppWindow(address);
    try {
      const { paint, files } = await firstPaint(window.page);
      return {
        files,
        measured: paint - started,
        program: created - started,
        browser: paint - launched,
        direct: created - started + (paint - launched),
        standIn: launched - created,
      };
    } finally {
      await window.close();
    }
  } finally {
    writeFileSync(stop, '');
    await ended;
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const summary = (values) =>
  `median ${median(values).toFixed(0).padStart(5)} ms  (min ${Math.min(...values).toFixed(0)}, ` +
  `max ${Math.max(...values).toFixed(0)}, n=${values.length})`;

const { server, address } = await serve(pageDir);
const bare = [];
const started = [];
try {
  // One start of each first, not counted: Wine's and Chromium's first start
  // after set-up reads everything from disk.
  await programStart();
  await bareStart(`${address}index.html`);
  for (let run = 0; run < runs; run++) {
    bare.push(await bareStart(`${address}index.html`));
    started.push(await programStart());
  }
} finally {
  server.close();
}
console.log("first contentful paint after start (Chromium as the program's browser, under Wine)");
console.log(`  Chromium alone, static server      : ${summary(bare.map((run) => run.paint))}`);
console.log(`  wine quorel-lpr.exe, as measured   : ${summary(started.map((run) => run.measured))}`);
console.log(`    until it creates its browser     : ${summary(started.map((run) => run.program))}`);
console.log(`    Chromium started, to the paint   : ${summary(started.map((run) => run.browser))}`);
console.log(`    the two, without the stand-in    : ${summary(started.map((run) => run.direct))}`);
console.log("page files received, from the navigation's start to the last file before the paint");
console.log(`  static server (Node)               : ${summary(bare.map((run) => run.files))}`);
console.log(`  quorel-lpr.exe under Wine          : ${summary(started.map((run) => run.files))}`);
console.log(
  `  the stand-in's own start (a small program under Wine, to its record): ${summary(started.map((run) => run.standIn))}`,
);
