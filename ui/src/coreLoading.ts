// Loading the core's WebAssembly module: once more when it fails, each
// failure's reason kept and handed on (the desktop program writes it to its
// standard error), and the reason put in the words the banner shows.
import type { LprCore } from '@lprcore/lpr_page.mjs';

/** Makes one core, handing the glue's own error lines to `note`; a fresh module each call. */
export type CreateCore = (note: (line: string) => void) => Promise<LprCore>;

/** The longest reason the banner shows and the host is handed, in characters. */
export const reasonLimit = 300;

/**
 * The text with every C0 control, DEL and C1 control written as "\x" and two
 * upper-case hex digits, as the core writes them in every message (the core
 * is what could not be loaded, so the page does it itself here).
 */
export function escapeControlCharacters(text: string): string {
  return text.replace(
    /[\u0000-\u001f\u007f-\u009f]/g,
    (control) => `\\x${control.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`,
  );
}

/** The advice the glue's abort adds for its own developers. */
const glueAdvice = /\.?\s*Build with -s ASSERTIONS=1 for more info\.?/g;

/**
 * Why a load failed, in one short line: the glue's first error line (what
 * went wrong first, such as a failed streaming compile before its fallback)
 * and what the load rejected with, escaped and cut to `reasonLimit`
 * characters.
 */
export function failureReason(failure: unknown, glueLines: readonly string[] = []): string {
  const rejected =
    failure instanceof Error ? `${failure.name}: ${failure.message}` : String(failure ?? 'unknown failure');
  const [first, last] = [glueLines[0] ?? '', rejected].map((part) => part.replace(glueAdvice, '').trim());
  const joined = first === '' || last.includes(first) ? last : `${first}; ${last}`;
  const reason = escapeControlCharacters(joined);
  return reason.length <= reasonLimit ? reason : `${reason.slice(0, reasonLimit - 1)}…`;
}

/**
 * Loads the core with `create`, once more when the first load fails; every
 * failed load's reason goes to `report`. Rejects with the last reason.
 */
export async function loadCore(create: CreateCore, report: (reason: string) => void): Promise<LprCore> {
  const attempts = 2;
  for (let attempt = 1; ; attempt += 1) {
    const glueLines: string[] = [];
    try {
      return await create((line) => glueLines.push(line));
    } catch (failure) {
      const reason = failureReason(failure, glueLines);
      report(reason);
      if (attempt === attempts) throw reason;
    }
  }
}
