// What both Windows flows check once a template is in the page: the table
// shows, row by row, the plates, cards and owners the Linux converter read.
import assert from 'node:assert/strict';

/** Waits for `rows.length` table rows, then compares them with `rows` ({plate, card, owner}). */
export async function assertShownRows(page, rows) {
  await page.waitForFunction((count) => document.querySelectorAll('tbody tr').length === count, rows.length, {
    timeout: 60_000,
  });
  const shown = await page.locator('tbody tr').evaluateAll((tableRows) =>
    tableRows.map((row) => {
      const [plate, card, owner] = row.querySelectorAll('input[type="text"]');
      return { plate: plate.value, card: card.value, owner: owner.value };
    }),
  );
  assert.deepEqual(
    shown,
    rows.map(({ plate, card, owner }) => ({ plate, card, owner })),
    'the rows shown are the rows the Linux converter reads',
  );
}
