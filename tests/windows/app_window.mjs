// Debian's Chromium (never a downloaded browser) started as the Windows
// program starts its browser: an app window of 1280 × 800 for one address,
// with a fresh profile, on the X display of the environment; driven by
// playwright-core, the page's test dependency installed in ui/.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { chromium } = require('playwright-core');

/**
 * Starts the app window on `address`; resolves once it shows a page of
 * `origin` (the address's own, unless it leads elsewhere, as a start page does).
 */
export async function openAppWindow(address, origin = new URL(address).origin) {
  const profile = mkdtempSync(join(tmpdir(), 'lpr-chromium-'));
  try {
    // Spanish among the languages read, as the program's users have it, so
    // no offer to translate the page covers it.
    mkdirSync(join(profile, 'Default'));
    writeFileSync(
      join(profile, 'Default', 'Preferences'),
      JSON.stringify({ intl: { accept_languages: 'es-ES,es' }, translate: { enabled: false } }),
    );
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: false,
      viewport: null,
      // The address comes with --app instead of a first blank tab.
      ignoreDefaultArgs: ['about:blank'],
      args: [
        `--app=${address}`,
        '--window-size=1280,800',
        '--window-position=0,0',
        '--no-first-run',
        '--no-default-browser-check',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--password-store=basic',
        // No bar warning about --no-sandbox over the page.
        '--test-type',
      ],
    });
    const page =
      context.pages().find((candidate) => candidate.url().startsWith(origin)) ??
      (await context.waitForEvent('page', {
        predicate: (candidate) => candidate.url().startsWith(origin),
        timeout: 60_000,
      }));
    return {
      context,
      page,
      async close() {
        await context.close().catch(() => {});
        rmSync(profile, { recursive: true, force: true });
      },
    };
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
}
