// End-to-end tests of how the table reads and is reached, in headless
// Chromium: stored dates through the date field, actions on rows the search
// hides, rows brought into view, the spreadsheet keys, the table at the
// window's smallest size, and an axe-core audit of each screen.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { axeViolations } from './axe.mjs';
import { fixture, useServedPage } from './served_page.mjs';

const plateFields = 'tbody input[data-field="plate"]';
const template = readFileSync(fixture('plantilla.csv'));

const served = useServedPage();

/** A fresh page once its core has loaded; `dialogs` collects the questions asked, answered by `answer`. */
async function openPage({ answer = true } = {}) {
  const page = await served.browser.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.dialogs = [];
  page.on('dialog', (dialog) => {
    page.dialogs.push(dialog.message());
    void (answer ? dialog.accept() : dialog.dismiss());
  });
  await page.goto(served.address);
  await page.waitForSelector('.app:not([aria-busy])');
  page.errors = errors;
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'no script errors');
  await page.close();
}

const bannerText = (page) => page.locator('.banner span').first().textContent();

/** Drops a file on the window and waits for the banner to change. */
async function dropFile(page, name, bytes) {
  const old = await page.evaluate(() => document.querySelector('.banner span')?.textContent ?? '');
  await page.evaluate(
    ({ name, bytes }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      document
        .querySelector('.app')
        .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    { name, bytes: [...bytes] },
  );
  await page.waitForFunction((old) => (document.querySelector('.banner span')?.textContent ?? '') !== old, old);
}

async function exportDownload(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:text-is("Exportar CSV")')]);
  return readFileSync(await download.path());
}

/** A list of `count` rows; every tenth plate repeats the one before and every thirteenth row ends before it starts. */
function listWithWarnings(count) {
  const lines = ['Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado'];
  for (let index = 1; index <= count; index++) {
    const plate = index % 10 === 0 ? `P${index - 1}` : `P${index}`;
    const end = index % 13 === 0 ? '2020-01-01 00:00:00' : '';
    lines.push(`${plate},${index},Propietario con un nombre largo número ${index},2024-01-01 00:00:00,${end},Activo`);
  }
  return Buffer.from(lines.join('\n'));
}

const focused = (page) =>
  page.evaluate(() => {
    const field = document.activeElement;
    return `${field?.dataset.field} ${field?.closest('tr')?.querySelector('.col-no')?.textContent}`;
  });

describe('dates as stored', () => {
  test('stored date texts through the date field and back: shown day first, exported unchanged', async () => {
    const page = await openPage();
    const cases = [
      // stored start              shown                    marked as unread
      ['2024-05-01 08:00:00', '01/05/2024 08:00:00', false],
      ['2024-02-29 23:59:59', '29/02/2024 23:59:59', false],
      ['2024-05-01T08:00', '01/05/2024 08:00:00', false, '2024-05-01 08:00:00'], // the import writes the stored form
      ['-', '', false],
      ['', '', false],
      ['15/03/24', '15/03/24', true], // no four-digit year: no date the import reads
      ['45000', '45000', true],
      ['2023-02-29 10:00:00', '2023-02-29 10:00:00', true],
      ['2024-05-01 24:00:00', '2024-05-01 24:00:00', true],
      ['mañana', 'mañana', true],
    ];
    const lines = ['Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado'];
    cases.forEach(([stored], index) => lines.push(`P${index},${index},,${stored},,Activo`));
    await dropFile(page, 'fechas.csv', Buffer.from(lines.join('\n')));
    const starts = await page.locator('tbody tr[data-id]').evaluateAll((rows) =>
      rows.map((row) => {
        const field = row.querySelector('.date-field');
        return [field.value, field.classList.contains('is-unrecognised')];
      }),
    );
    assert.deepEqual(
      starts,
      cases.map(([, shown, unread]) => [shown, unread]),
    );
    // Focusing and leaving every field, and Escape in it, changes nothing that is exported.
    const before = await exportDownload(page);
    for (const field of await page.locator('tbody .date-field').all()) {
      await field.focus();
      await field.press('Escape');
    }
    await page.locator(plateFields).first().focus();
    assert.deepEqual(await exportDownload(page), before);
    const exported = before.toString('utf8').split('\r\n').slice(1, -1);
    assert.deepEqual(
      exported.map((line) => line.split(',')[4]),
      cases.map(([stored, , , imported]) => imported ?? (stored === '' ? '-' : stored)),
    );
    // Typing a whole date over an unread text replaces it.
    await page.locator('tbody tr >> nth=5 >> .date-field').first().fill('16/03/2024 10:30');
    assert.match((await exportDownload(page)).toString('utf8'), /\r\n6,P5,5,,2024-03-16 10:30:00,-,Active\r\n/);
    await closePage(page);
  });
});

describe('actions on what is visible', () => {
  test('the selection count tells the hidden rows; deleting hidden rows asks first', async () => {
    const page = await openPage({ answer: false });
    await dropFile(page, 'lista.csv', template);
    await page.check('tbody tr >> nth=0 >> input[type="checkbox"]');
    await page.check('tbody tr >> nth=1 >> input[type="checkbox"]');
    assert.equal(await page.locator('.selection-count').textContent(), '2 seleccionadas');
    await page.fill('.search', 'Taller');
    assert.equal(await page.locator('.selection-count').textContent(), '2 seleccionadas (2 ocultas)');
    await page.click('button:text-is("Borrar seleccionadas")');
    assert.deepEqual(page.dialogs, [
      'Se borrarán 2 filas que no se ven con la búsqueda actual. ¿Borrar las 2 filas seleccionadas?',
    ]);
    await page.fill('.search', '');
    assert.equal(await page.locator('tbody tr[data-id]').count(), 3, 'cancelled: nothing deleted');
    // With every selected row in view nothing is asked.
    await page.click('button:text-is("Borrar seleccionadas")');
    assert.equal(page.dialogs.length, 1);
    assert.equal(await page.locator('tbody tr[data-id]').count(), 1);
    await closePage(page);
  });

  test('new, duplicated and pasted rows come into view with the plate field focused', async () => {
    const page = await openPage();
    const lines = ['Matrícula,Tarjeta'];
    for (let index = 1; index <= 300; index++) lines.push(`P${index},${index}`);
    await dropFile(page, 'lista.csv', Buffer.from(lines.join('\n')));
    const inView = () =>
      page.evaluate(() => {
        const field = document.activeElement;
        const wrap = document.querySelector('.table-wrap').getBoundingClientRect();
        const place = field.getBoundingClientRect();
        return place.top >= wrap.top && place.bottom <= wrap.bottom;
      });
    await page.click('button:text-is("Añadir fila")');
    assert.equal(await focused(page), 'plate 301');
    assert.ok(await inView());
    await page.keyboard.type('nueva');
    await page.locator('.table-wrap').evaluate((wrap) => (wrap.scrollTop = 0));
    await page.keyboard.press('Control+n');
    assert.equal(await focused(page), 'plate 302');
    assert.ok(await inView());
    await page.locator('.table-wrap').evaluate((wrap) => (wrap.scrollTop = 0));
    await page.click('tbody tr[data-id] >> nth=0 >> button:text-is("Duplicar")');
    await page.waitForFunction(
      () => document.activeElement?.closest('tr')?.querySelector('.col-no')?.textContent === '2',
    );
    assert.equal(await focused(page), 'plate 2');
    await page.evaluate(() => document.activeElement.blur());
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'Matrícula\tTarjeta\r\nPEGADA1\t901\r\nPEGADA2\t902\r\n');
      document.body.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      );
    });
    await page.waitForFunction(() => document.activeElement?.value === 'PEGADA1');
    assert.equal(await focused(page), 'plate 304');
    assert.ok(await inView());
    await closePage(page);
  });

  test('a file over unexported changes asks first, and opens at the top', async () => {
    const page = await openPage({ answer: false });
    const lines = ['Matrícula,Tarjeta'];
    for (let index = 1; index <= 2000; index++) lines.push(`P${index},${index}`);
    await dropFile(page, 'grande.csv', Buffer.from(lines.join('\n')));
    await page.locator('.table-wrap').evaluate((wrap) => (wrap.scrollTop = wrap.scrollHeight));
    await page.locator(plateFields).last().fill('CAMBIADA');
    await page.evaluate(() => document.activeElement.blur());
    await page.evaluate(
      (bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], 'otra.csv'));
        document
          .querySelector('.app')
          .dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      },
      [...template],
    );
    await page.waitForFunction(() => true);
    await page.waitForTimeout(100);
    assert.deepEqual(page.dialogs, ['Hay cambios sin exportar. ¿Reemplazar la lista por la de otra.csv?']);
    assert.equal(
      await page
        .locator('.stats')
        .innerText()
        .then((text) => text.includes('grande.csv')),
      true,
    );
    page.removeAllListeners('dialog');
    page.on('dialog', (dialog) => void dialog.accept());
    await dropFile(page, 'otra.csv', Buffer.from(lines.slice(0, 1500).join('\n')));
    assert.equal(await bannerText(page), '1499 matrículas cargadas desde otra.csv');
    assert.equal(await page.locator('.table-wrap').evaluate((wrap) => wrap.scrollTop), 0);
    await closePage(page);
  });
});

describe('keyboard like a spreadsheet', () => {
  test('Arrow up and down keep the column, Enter moves down, Escape restores, Tab crosses the row', async () => {
    const page = await openPage();
    await dropFile(page, 'lista.csv', template);
    const card = page.locator('tbody tr >> nth=0 >> input[data-field="card"]');
    await card.focus();
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(page), 'card 2');
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), 'card 3');
    await page.keyboard.press('Enter'); // the last row: stays
    assert.equal(await focused(page), 'card 3');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await focused(page), 'card 1');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'plate 1');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'owner 1');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'start 1', 'the date field is one Tab stop');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'end 1');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'status 1');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focused(page), 'status 2');

    // Escape brings back the text the field had when it took the focus.
    const owner = page.locator('tbody tr >> nth=1 >> input[data-field="owner"]');
    await owner.focus();
    await page.keyboard.type(' y otros');
    await page.keyboard.press('Escape');
    assert.equal(await owner.inputValue(), 'Garaje "Sur", plaza 4');
    assert.match((await exportDownload(page)).toString('utf8'), /\r\n2,5678XYZ,2,"Garaje ""Sur"", plaza 4",/);
    await closePage(page);
  });
});

describe('the table at the smallest window', () => {
  test('920 × 560: every column reachable, the plate column kept in view, numbers of 7 digits whole', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 920, height: 560 });
    const lines = ['Matrícula,Tarjeta,Propietario,Inicio,Fin'];
    lines.push('1234ABC,1,Propietaria con un nombre que no cabe en su columna,2024-05-01 08:00:00,2024-12-31 23:59:59');
    await dropFile(page, 'lista.csv', Buffer.from(lines.join('\n')));
    // The widest number, without a list of a million rows: its cell at the No. column's width.
    const numberFits = await page.evaluate(() => {
      const cell = document.querySelector('tbody .col-no');
      cell.textContent = '1000000';
      const fits = cell.scrollWidth <= cell.clientWidth;
      return fits;
    });
    assert.ok(numberFits, '7 digits fit');
    const wrap = page.locator('.table-wrap');
    const plateBefore = await page.locator(plateFields).first().boundingBox();
    await wrap.evaluate((element) => (element.scrollLeft = element.scrollWidth));
    const plateAfter = await page.locator(plateFields).first().boundingBox();
    assert.ok(Math.abs(plateAfter.x - plateBefore.x) < 24, `plate column kept: ${plateBefore.x} → ${plateAfter.x}`);
    const wrapBox = await wrap.boundingBox();
    for (const selector of ['select[data-field="status"]', 'button:text-is("Borrar")', '.date-field >> nth=1']) {
      const box = await page.locator(`tbody ${selector}`).first().boundingBox();
      assert.ok(box.x + box.width <= wrapBox.x + wrapBox.width, `${selector} reachable`);
    }
    // Dates whole, seconds included; a clipped owner ends with an ellipsis and shows whole as its tooltip.
    const dates = await page
      .locator('tbody .date-field')
      .evaluateAll((all) => all.map((field) => [field.value, field.scrollWidth <= field.clientWidth]));
    assert.deepEqual(dates, [
      ['01/05/2024 08:00:00', true],
      ['31/12/2024 23:59:59', true],
    ]);
    const owner = page.locator('tbody input[data-field="owner"]');
    assert.equal(await owner.evaluate((field) => getComputedStyle(field).textOverflow), 'ellipsis');
    await owner.hover();
    assert.equal(await owner.getAttribute('title'), 'Propietaria con un nombre que no cabe en su columna');
    await closePage(page);
  });
});

describe('the screen people have', () => {
  test('920 × 560 with the banner shown: six rows and more in view, the plate column among them', async () => {
    const page = await openPage();
    await page.setViewportSize({ width: 920, height: 560 });
    await dropFile(page, 'avisos.csv', listWithWarnings(40));
    assert.equal(await page.locator('.banner').count(), 1);
    const whole = await page.evaluate(() => {
      const area = document.querySelector('.table-wrap').getBoundingClientRect();
      // Below the sticky column titles, above the scroll bar.
      const top = document.querySelector('.lpr-table thead').getBoundingClientRect().bottom;
      const bottom = area.top + document.querySelector('.table-wrap').clientHeight;
      return [...document.querySelectorAll('tbody tr[data-id]')].filter((row) => {
        const box = row.getBoundingClientRect();
        return box.top >= top - 1 && box.bottom <= bottom + 1;
      }).length;
    });
    assert.ok(whole >= 6, `${whole} whole rows in view`);
    const plate = await page.locator(plateFields).first().boundingBox();
    assert.ok(plate.x + plate.width <= 920, 'the plate column in view');
    await closePage(page);
  });

  test('empty fields show no example value; an inactive status reads as a value chosen', async () => {
    const page = await openPage();
    await page.click('button:text-is("Añadir fila")');
    const placeholders = await page
      .locator('tbody input[type="text"]')
      .evaluateAll((all) => all.map((field) => [field.dataset.field, field.placeholder]));
    assert.deepEqual(placeholders, [
      ['plate', ''],
      ['card', ''],
      ['owner', ''],
      ['start', 'Sin límite'],
      ['end', 'Sin límite'],
    ]);
    const status = page.locator('tbody select[data-field="status"]');
    await status.selectOption('Inactive');
    const look = await status.evaluate((field) => {
      const style = getComputedStyle(field);
      return { opacity: style.opacity, weight: style.fontWeight, color: style.color, disabled: field.disabled };
    });
    const muted = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--muted'));
    assert.deepEqual(
      { opacity: look.opacity, weight: look.weight, disabled: look.disabled },
      {
        opacity: '1',
        weight: '600',
        disabled: false,
      },
    );
    assert.notEqual(look.color, 'rgb(111, 103, 95)', `not the muted grey ${muted}`);
    await closePage(page);
  });
});

describe('axe-core audit', () => {
  test('no violations: empty screen, 1,000 rows with warnings, the dates dialog, 920 × 560', async () => {
    const page = await openPage();
    assert.deepEqual(await axeViolations(page), [], 'empty screen');
    await dropFile(page, 'avisos.csv', listWithWarnings(1000));
    assert.ok((await page.locator('.field-hint').count()) > 0);
    assert.deepEqual(await axeViolations(page), [], '1,000 rows with warnings');
    await page.check('tbody tr >> nth=0 >> input[type="checkbox"]');
    await page.click('button:text-is("Fechas…")');
    assert.deepEqual(await axeViolations(page), [], 'dates dialog');
    await page.click('.dates-dialog button:text-is("Cancelar")');
    await page.setViewportSize({ width: 920, height: 560 });
    assert.deepEqual(await axeViolations(page), [], '920 × 560');
    await closePage(page);
  });

  test('no violations: dates the field cannot read, a date half typed, the calendar open', async () => {
    const page = await openPage();
    const odd =
      'Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado\nA1,1,Ana,15/03/24,—,Activo\nA1,x,,,2023-01-01 00:00:00,Activo\n';
    await dropFile(page, 'fechas.csv', Buffer.from(odd));
    assert.equal(await page.locator('tbody .date-field.is-unrecognised').count(), 2);
    assert.deepEqual(await axeViolations(page), [], 'unread dates and warnings');
    await page.locator('tbody tr >> nth=0 >> [data-field="end"]').click();
    await page.keyboard.press('Control+a');
    await page.keyboard.type('01/0');
    assert.deepEqual(await axeViolations(page), [], 'a date half typed');
    await page.keyboard.press('F4');
    await page.waitForSelector('.calendar');
    assert.deepEqual(await axeViolations(page), [], 'the calendar open');
    await closePage(page);
  });

  test('fields are named by column and row, and their messages are tied to them', async () => {
    const page = await openPage();
    await dropFile(page, 'avisos.csv', listWithWarnings(20));
    const plate = page.locator('tbody tr >> nth=9 >> input[data-field="plate"]');
    assert.equal(await plate.getAttribute('aria-label'), 'Matrícula, fila 10');
    assert.equal(await plate.getAttribute('aria-invalid'), 'true');
    const hint = await plate.getAttribute('aria-describedby');
    assert.equal(await page.locator(`[id="${hint}"]`).textContent(), 'Matrícula duplicada (fila 9)');
    const card = page.locator('tbody tr >> nth=6 >> input[data-field="card"]');
    await card.fill('7x');
    assert.equal(await card.getAttribute('aria-label'), 'Tarjeta, fila 7');
    assert.equal(
      await page.locator(`[id="${await card.getAttribute('aria-describedby')}"]`).textContent(),
      'La tarjeta debe ser un número entero',
    );
    assert.equal(await page.locator('tbody tr >> nth=0 >> select').getAttribute('aria-label'), 'Estado, fila 1');
    await closePage(page);
  });
});
