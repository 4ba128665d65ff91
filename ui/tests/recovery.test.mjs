// The recovery copy in the page, against the browser's storage and a fake
// host: an edited list comes back after a reload exactly as it was (the
// export of the restored list is byte for byte the export of the edited
// one); an export removes the copy; a damaged copy is not offered; an offer
// left unanswered keeps its copy; tabs of one browser keep their own copies
// and are offered only those of tabs that are gone.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { axeViolations } from './axe.mjs';
import { useServedPage } from './served_page.mjs';

const served = useServedPage();

// Quoted separators and line ends, odd dates kept as typed, both statuses.
const oddCsv = Buffer.from(
  'Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado\r\n' +
    '1234ABC,7,"Pérez, ""Ana""",15/03/2024,45000,Activo\r\n' +
    'B-2,,"dos\nlíneas",2024-01-01 00:00:00,—,Inactivo\r\n' +
    'C3,012,tab\there,,,Activo\r\n',
);

const offerButton = '.banner button.banner-action:has-text("Recuperar")';

async function openPage(init, argument) {
  const page = await served.browser.context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('dialog', (dialog) => void dialog.accept());
  if (init) await page.addInitScript(init, argument);
  await page.goto(served.address);
  await page.waitForSelector('.app:not([aria-busy])');
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'no script errors');
  await page.close();
}

async function dropCsv(page, bytes) {
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'odd.csv'));
    document
      .querySelector('.app')
      .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, Array.from(bytes));
  await page.waitForSelector('tbody tr[data-id]');
}

async function editFirstPlate(page) {
  const plate = page.locator('tbody input[data-field="plate"]').first();
  await plate.click();
  await plate.press('End');
  await plate.type('Z');
}

async function exportDownload(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:text-is("Exportar CSV")')]);
  return readFileSync(await download.path());
}

/** Every kept record as {key, savedAt}, newest first (read in the page from IndexedDB). */
const keptCopies = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const request = indexedDB.open('quorel-lpr', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('recovery');
        request.onsuccess = () => {
          const store = request.result.transaction('recovery').objectStore('recovery');
          const keys = store.getAllKeys();
          const values = store.getAll();
          values.onsuccess = () => {
            request.result.close();
            const copies = keys.result.map((key, index) => ({ key, savedAt: values.result[index].savedAt }));
            resolve(copies.sort((a, b) => b.savedAt - a.savedAt));
          };
        };
      }),
  );

/** The newest kept record's time, or null without one. */
const keptCopyTime = async (page) => (await keptCopies(page))[0]?.savedAt ?? null;

/** Moves a kept record to another key, copy and time unchanged. */
const moveCopy = (page, from, to) =>
  page.evaluate(
    ({ from, to }) =>
      new Promise((resolve) => {
        const request = indexedDB.open('quorel-lpr', 1);
        request.onsuccess = () => {
          const transaction = request.result.transaction('recovery', 'readwrite');
          const store = transaction.objectStore('recovery');
          const get = store.get(from);
          get.onsuccess = () => {
            store.put(get.result, to);
            store.delete(from);
          };
          transaction.oncomplete = () => {
            request.result.close();
            resolve();
          };
        };
      }),
    { from, to },
  );

async function waitForKeptCopy(page, after = 0) {
  for (let tries = 0; tries < 100; tries++) {
    const time = await keptCopyTime(page);
    if (time !== null && time > after) return time;
    await page.waitForTimeout(100);
  }
  assert.fail('no recovery copy was kept');
}

/** Imports the odd template, edits its first plate and waits for the copy kept after `after`; gives its time. */
async function importEditAndKeep(page, after = 0) {
  await dropCsv(page, oddCsv);
  await editFirstPlate(page);
  return waitForKeptCopy(page, after);
}

/** The offer of the copy of odd.csv's three rows made at `time`: today's, or yesterday's just past midnight. */
const offerOf = (time) => {
  const date = new Date(time);
  const clock = `${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;
  const day = date.toDateString() === new Date().toDateString() ? 'hoy' : 'ayer';
  return `Recuperar la lista sin exportar de odd.csv (3 filas), de ${day} a las ${clock}`;
};

describe('recovery copy in the browser', () => {
  test('an edited list comes back after a reload as it was, and its export removes the copy', async () => {
    // The export the edited list gives, made in a page of its own.
    const reference = await openPage();
    await dropCsv(reference, oddCsv);
    await editFirstPlate(reference);
    const expected = await exportDownload(reference);
    assert.equal(await keptCopyTime(reference), null, 'the export left no copy');
    await closePage(reference);

    const page = await openPage();
    const time = await importEditAndKeep(page);
    await page.reload();
    await page.waitForSelector(offerButton);
    assert.equal(await page.locator(offerButton).textContent(), offerOf(time));
    assert.equal(await page.locator('tbody tr[data-id]').count(), 0, 'nothing is restored before the user asks');
    assert.deepEqual(await axeViolations(page), [], 'the offer');
    await page.click(offerButton);
    assert.equal(await page.locator(offerButton).count(), 0);
    assert.match(await page.locator('.stats').innerText(), /Sin exportar/);
    assert.equal(await page.locator('tbody tr[data-id]').count(), 3);
    assert.equal((await exportDownload(page)).toString(), expected.toString());
    assert.equal(await keptCopyTime(page), null);
    await page.reload();
    await page.waitForSelector('.app:not([aria-busy])');
    await page.waitForTimeout(300);
    assert.equal(await page.locator(offerButton).count(), 0, 'an exported list is not offered');
    await closePage(page);
  });

  test('undoing back to the imported list removes the copy', async () => {
    const page = await openPage();
    await importEditAndKeep(page);
    await page.click('button:text-is("Deshacer")');
    assert.doesNotMatch(await page.locator('.stats').innerText(), /Sin exportar/);
    for (let tries = 0; tries < 50 && (await keptCopyTime(page)) !== null; tries++) await page.waitForTimeout(100);
    assert.equal(await keptCopyTime(page), null);
    await closePage(page);
  });

  test('a closed offer keeps its copy; a change over a standing offer keeps it for later; a damaged copy is not offered', async () => {
    const page = await openPage();
    const first = await importEditAndKeep(page);
    await page.reload();
    await page.waitForSelector(offerButton);
    await page.click('.banner button:text-is("Cerrar")');
    assert.equal(await page.locator(offerButton).count(), 0);
    await page.reload();
    await page.waitForSelector(offerButton);
    assert.equal(await keptCopyTime(page), first, 'ignoring the offer keeps the copy');
    // A file opened meanwhile shows its message, and the offer stands beside it.
    await dropCsv(page, oddCsv);
    await page.waitForSelector('.banner:has-text("matrículas cargadas")');
    assert.equal(await page.locator(offerButton).count(), 1);
    assert.deepEqual(await axeViolations(page), [], "the offer beside the file's message");

    // A change made while the offer stands withdraws it; the copy offered
    // is not replaced by the new one, but stays for a later start.
    await page.click('button:text-is("Añadir fila")');
    assert.equal(await page.locator(offerButton).count(), 0);
    const second = await waitForKeptCopy(page, first);
    assert.deepEqual(
      (await keptCopies(page)).map((copy) => copy.savedAt),
      [second, first],
    );

    // The newest copy cut short: refused whole, nothing offered.
    const [{ key }] = await keptCopies(page);
    await page.evaluate(
      (key) =>
        new Promise((resolve) => {
          const request = indexedDB.open('quorel-lpr', 1);
          request.onsuccess = async () => {
            const store = () => request.result.transaction('recovery', 'readwrite').objectStore('recovery');
            const get = store().get(key);
            get.onsuccess = async () => {
              const text = await get.result.copy.text();
              const put = store().put({ savedAt: get.result.savedAt, copy: new Blob([text.slice(0, -20)]) }, key);
              put.onsuccess = () => {
                request.result.close();
                resolve();
              };
            };
          };
        }),
      key,
    );
    await page.reload();
    await page.waitForSelector('.app:not([aria-busy])');
    await page.waitForTimeout(300);
    assert.equal(await page.locator(offerButton).count(), 0);
    // "Nueva lista" on the clean start removes even a copy that could not be
    // offered; the one kept for later is offered at the next start.
    await page.click('button:text-is("Nueva lista")');
    assert.equal(await keptCopyTime(page), first);
    await page.reload();
    await page.waitForSelector(offerButton);
    await page.click('button:text-is("Nueva lista")');
    assert.equal(await keptCopyTime(page), null);
    await closePage(page);
  });
});

describe('recovery copy in two tabs of one browser', () => {
  test("a second tab is not offered the first's live copy, and its own copy and export leave it", async () => {
    const first = await openPage();
    const time = await importEditAndKeep(first);
    const [{ key }] = await keptCopies(first);

    const second = await openPage();
    await second.waitForTimeout(300);
    assert.equal(await second.locator(offerButton).count(), 0, "a live tab's copy is not offered");
    await importEditAndKeep(second, time);
    assert.equal((await keptCopies(second)).length, 2, 'each tab keeps its own copy');
    await exportDownload(second);
    assert.deepEqual(await keptCopies(second), [{ key, savedAt: time }], 'the export removed only its own copy');
    await closePage(second);

    await exportDownload(first);
    assert.deepEqual(await keptCopies(first), []);
    await closePage(first);
  });

  test('a tab closed without export leaves its copy to the next tab, offered in one tab at a time', async () => {
    const closed = await openPage();
    const time = await importEditAndKeep(closed);
    const [{ key }] = await keptCopies(closed);
    await closePage(closed);

    const next = await openPage();
    await next.waitForSelector(offerButton);
    assert.equal(await next.locator(offerButton).textContent(), offerOf(time));
    // The tab offering it holds it: a third tab is not offered it as well.
    const third = await openPage();
    await third.waitForTimeout(300);
    assert.equal(await third.locator(offerButton).count(), 0);
    await closePage(third);

    await next.click(offerButton);
    assert.equal(await next.locator('tbody tr[data-id]').count(), 3);
    assert.match(await next.locator('.stats').innerText(), /Sin exportar/);
    // The restored list's own copy replaces the one offered.
    await waitForKeptCopy(next, time);
    const copies = await keptCopies(next);
    assert.equal(copies.length, 1);
    assert.notEqual(copies[0].key, key);
    await exportDownload(next);
    assert.deepEqual(await keptCopies(next), []);
    await closePage(next);
  });

  test('the one shared record of the version before is offered', async () => {
    const before = await openPage();
    const time = await importEditAndKeep(before);
    const [{ key }] = await keptCopies(before);
    await moveCopy(before, key, 'copy');
    await closePage(before);

    const page = await openPage();
    await page.waitForSelector(offerButton);
    assert.equal(await page.locator(offerButton).textContent(), offerOf(time));
    await page.click(offerButton);
    assert.equal(await page.locator('tbody tr[data-id]').count(), 3);
    // "Nueva lista" removes the offered record too.
    await page.click('button:text-is("Nueva lista")');
    await page.waitForSelector('tbody tr[data-id]', { state: 'detached' });
    for (let tries = 0; tries < 50 && (await keptCopyTime(page)) !== null; tries++) await page.waitForTimeout(100);
    assert.deepEqual(await keptCopies(page), []);
    await closePage(page);
  });

  test('without Web Locks the tabs share one record, as before', async () => {
    const withoutLocks = () => delete Navigator.prototype.locks;
    const page = await openPage(withoutLocks);
    const time = await importEditAndKeep(page);
    assert.deepEqual(await keptCopies(page), [{ key: 'copy', savedAt: time }]);
    await page.reload();
    await page.waitForSelector(offerButton);
    await page.click(offerButton);
    assert.equal(await page.locator('tbody tr[data-id]').count(), 3);
    await exportDownload(page);
    assert.deepEqual(await keptCopies(page), []);
    await closePage(page);
  });
});

describe('recovery copy in the desktop host', () => {
  test('a copy that cannot be kept is told once, with the reason, and tried again after the next change', async () => {
    const page = await openPage(() => {
      window.saves = 0;
      window.failure = 'no hay espacio en el disco';
      window.lprHost = {
        invoke(command, args) {
          if (command !== 'recovery_write' || !args.last) return Promise.resolve(null);
          window.saves += 1;
          return window.failure === null ? Promise.resolve(null) : Promise.reject(window.failure);
        },
      };
    });
    const told = page.locator('.banner-error', { hasText: 'No se guarda copia de recuperación' });
    const change = async (saves) => {
      await page.click('button:text-is("Añadir fila")');
      await page.waitForFunction((saves) => window.saves === saves, saves);
    };
    await change(1);
    await told.waitFor();
    assert.equal(
      await told.locator('span').innerText(),
      'No se guarda copia de recuperación: no hay espacio en el disco',
    );
    // Closed, the same failure is not told again; each change tries again.
    await told.locator('button:text-is("Cerrar")').click();
    await change(2);
    assert.equal(await told.count(), 0);
    // A copy kept, and then a new failure: that one is told.
    await page.evaluate(() => (window.failure = null));
    await change(3);
    await page.evaluate(() => (window.failure = 'la carpeta /home/ana/.local/share/quorel-lpr no es segura'));
    await change(4);
    await told.waitFor();
    assert.equal(
      await told.locator('span').innerText(),
      'No se guarda copia de recuperación: la carpeta /home/ana/.local/share/quorel-lpr no es segura',
    );
    // A copy kept again takes the banner away.
    await page.evaluate(() => (window.failure = null));
    await change(5);
    await told.waitFor({ state: 'detached' });
    await closePage(page);
  });

  test('the copy goes to the host in pieces of bytes and comes back from it', async () => {
    const page = await openPage(() => {
      window.recoveryCalls = [];
      window.lprHost = {
        invoke(command, args, content) {
          if (command.startsWith('recovery_')) {
            window.recoveryCalls.push({ command, args, piece: content && new TextDecoder().decode(content) });
          }
          return Promise.resolve(null);
        },
      };
    });
    await page.click('button:text-is("Añadir fila")');
    await page.waitForFunction(() => window.recoveryCalls.some((call) => call.args.last));
    const writes = await page.evaluate(() => window.recoveryCalls.filter((call) => call.command === 'recovery_write'));
    assert.equal(writes[0].args.first, true);
    assert.ok(writes.slice(1).every((call) => call.args.first === false));
    assert.equal(writes.at(-1).args.last, true);
    assert.ok(writes.every((call) => typeof call.piece === 'string' && !('piece' in call.args)));
    const copy = writes.map((call) => call.piece).join('');
    assert.match(copy, /^quorel-lpr recovery copy 1\n/);

    // The next start is offered the copy the host gives back, and restores it.
    const next = await openPage((copy) => {
      window.recoveryCalls = [];
      window.lprHost = {
        invoke(command, args) {
          if (command.startsWith('recovery_')) window.recoveryCalls.push({ command, args });
          if (command === 'recovery_read') return Promise.resolve(new TextEncoder().encode(copy));
          if (command === 'save_file_as') return Promise.resolve('lpr.csv');
          return Promise.resolve(null);
        },
      };
    }, copy);
    await next.click(offerButton);
    assert.equal(await next.locator('tbody tr[data-id]').count(), 1);
    assert.equal(await next.locator('tbody input[data-field="card"]').first().inputValue(), '1');
    // Exporting removes the host's copy.
    await next.locator('tbody input[data-field="plate"]').first().fill('X1');
    await next.evaluate(() => (window.recoveryCalls = []));
    await next.click('button:text-is("Exportar CSV")');
    await next.waitForFunction(() => window.recoveryCalls.some((call) => call.command === 'recovery_remove'));
    await closePage(page);
    await closePage(next);

    // A copy that comes only once the list has changes is not offered over
    // them: the host is told to leave it for a later start.
    const late = await openPage((copy) => {
      window.recoveryCalls = [];
      let giveCopy;
      window.giveCopy = () => giveCopy(new TextEncoder().encode(copy));
      window.lprHost = {
        invoke(command, args) {
          if (command.startsWith('recovery_')) window.recoveryCalls.push({ command, args });
          if (command === 'recovery_read') return new Promise((resolve) => (giveCopy = resolve));
          return Promise.resolve(null);
        },
      };
    }, copy);
    await late.click('button:text-is("Añadir fila")');
    await late.evaluate(() => window.giveCopy());
    await late.waitForFunction(() => window.recoveryCalls.some((call) => call.args.last));
    assert.equal(await late.locator(offerButton).count(), 0);
    assert.deepEqual(
      await late.evaluate(() =>
        window.recoveryCalls.map((call) => call.command).filter((name) => name !== 'recovery_write'),
      ),
      ['recovery_read', 'recovery_pass'],
    );
    await closePage(late);
  });
});
