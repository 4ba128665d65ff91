// What the host's page scripts find in, and add to, the page's window.

interface HostMessageHandler {
  postMessage(message: string): Promise<unknown>;
}

interface HostDrop {
  over(x: number, y: number): void;
  move(x: number, y: number): void;
  leave(x: number, y: number): void;
  drop(x: number, y: number, name: string, address: string, type: string): void;
  dropUnreadable(x: number, y: number, name: string, reason: string): void;
  dropNothing(x: number, y: number): void;
}

// The schemes the host hands to the system (externalSchemes in
// host/bridge/external_address.hpp), given to link.js by the host, which
// places that script inside a function taking them.
declare const externalSchemes: readonly string[];

// The secret of the GTK shell's calls with content (a fetch of the page's own
// scheme), placed ahead of bridge_host_world.js by the host.
declare const contentCallSecret: string;

interface Window {
  // Present in the host's own script world only.
  webkit?: { messageHandlers?: { lprHost?: HostMessageHandler } };
  lprHost?: { invoke(command: string, args?: Record<string, unknown>, content?: Uint8Array): Promise<unknown> };
  __lprHostDrop?: HostDrop;
  // Given by the program's part in the web process, to the main frame only.
  lprTakeHostBytes?: (address: string, size: number, done: (bytes: Uint8Array) => void, failed: () => void) => void;
}
