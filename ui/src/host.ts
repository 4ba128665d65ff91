// The bridge to the desktop host, present as window.lprHost when the page
// runs inside it. Asked afresh at every call, since the host places it in the
// page before the page's own code runs.

interface HostBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    lprHost?: HostBridge;
  }
}

export function isHosted(): boolean {
  return typeof window.lprHost !== 'undefined' && window.lprHost !== null;
}

/** Calls a host command or service; a failure rejects with the host's value (a text). */
export function invokeHost<T>(command: string, args: Record<string, unknown>): Promise<T> {
  const host = window.lprHost;
  if (!host) return Promise.reject('no host');
  return host.invoke(command, args) as Promise<T>;
}
