// What the page's browser tests share: the built page served locally and one
// headless Chromium for a test file, started before its tests and closed
// after them, and the paths of the committed fixtures.
import { dirname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './browser.mjs';
import { serve } from './static-server.mjs';

export const testsDir = dirname(fileURLToPath(import.meta.url));
export const fixture = (name) => join(testsDir, 'fixtures', name);
export const pageDir = resolve(process.env.LPR_PAGE_DIR ?? join(testsDir, '../../build/page'));

/** Registers the file's set-up and tear-down; the returned object holds `browser` and `address` once they run. */
export function useServedPage() {
  const served = { browser: undefined, address: undefined, server: undefined };
  before(async () => {
    ({ server: served.server, address: served.address } = await serve(pageDir));
    served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    served.server?.close();
  });
  return served;
}
