// The bridge to the desktop host, present as window.lprHost when the page
// runs inside it: the host places it in the page before the page's own code
// runs, so the page looks for it once, at start.

export interface HostBridge {
  /**
   * Calls a host command or service; a failure rejects with the host's value (a text). `content`
   * goes beside the arguments as bytes (a file's new content), for the commands that take it.
   */
  invoke(command: string, args: Record<string, unknown>, content?: Uint8Array): Promise<unknown>;
}

declare global {
  interface Window {
    lprHost?: HostBridge;
  }
}

/** The host bridge, or null in an ordinary browser. */
export function hostBridge(): HostBridge | null {
  return window.lprHost ?? null;
}
