// Where the recovery copy is kept: by the desktop host in the user's data
// folder, or, in a plain browser, in the browser's own storage (IndexedDB).
// A copy is written piece by piece and replaces the one before only once it
// is whole.
import { ByteStage } from './byteStage';
import type { HostBridge } from './host';

export interface RecoveryWriting {
  /** Takes the next piece, after the ones before; `piece` is valid only during the call. */
  add(piece: Uint8Array): void;
  /** Resolves once every piece given so far has been taken; rejects when one could not be. */
  taken(): Promise<void>;
  /** Replaces the kept copy with the pieces given, as one. */
  finish(): Promise<void>;
}

export interface RecoveryStore {
  /** The kept copy's bytes, or null when there is none. */
  load(): Promise<Uint8Array | null>;
  write(): RecoveryWriting;
  remove(): Promise<void>;
}

export function hostRecoveryStore(host: HostBridge): RecoveryStore {
  return {
    async load() {
      const bytes = await host.invoke('recovery_read', {});
      return bytes instanceof Uint8Array ? bytes : null;
    },
    write() {
      // The pieces of one turn are gathered and go as one call's content
      // (bytes, never a JSON text, so the page makes no long strings), each
      // call after the answer to the one before, so they arrive in order.
      const stage = new ByteStage(1024 * 1024);
      let first = true;
      let sending: Promise<unknown> = Promise.resolve();
      const send = (last: boolean) => {
        // Its own bytes: the stage is used again while the call is on its way.
        const piece = stage.take().slice();
        const isFirst = first;
        first = false;
        sending = sending.then(() => host.invoke('recovery_write', { first: isFirst, last }, piece));
        return sending.then(() => {});
      };
      return {
        add: (piece) => stage.append(piece),
        taken: () => (stage.size > 0 ? send(false) : sending.then(() => {})),
        finish: () => send(true),
      };
    },
    async remove() {
      await host.invoke('recovery_remove', {});
    },
  };
}

export const recoveryDatabaseName = 'quorel-lpr';
const storeName = 'recovery';
const copyKey = 'copy';

/** The kept record: the copy as a Blob (its bytes stay out of the page's heap) and when it was saved. */
export interface StoredRecoveryCopy {
  savedAt: number;
  copy: Blob;
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(recoveryDatabaseName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(storeName);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Runs one request in its own transaction and resolves once that transaction has committed. */
async function inStore<T>(mode: IDBTransactionMode, use: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  const database = await openDatabase();
  try {
    return await new Promise<T>((resolve, reject) => {
      const transaction = database.transaction(storeName, mode);
      const request = use(transaction.objectStore(storeName));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    database.close();
  }
}

export const browserRecoveryStore: RecoveryStore = {
  async load() {
    const stored = (await inStore('readonly', (store) => store.get(copyKey))) as StoredRecoveryCopy | undefined;
    if (!stored || !(stored.copy instanceof Blob) || stored.copy.size === 0) return null;
    return new Uint8Array(await stored.copy.arrayBuffer());
  },
  write() {
    // The pieces of one turn are gathered in one buffer, used again for
    // every turn, and become one Blob when taken (a Blob each would cost
    // more than the copy), so the copy never becomes a string in the page.
    const parts: Blob[] = [];
    const stage = new ByteStage(1024 * 1024);
    const take = () => {
      if (stage.size > 0) parts.push(new Blob([stage.take()]));
    };
    return {
      add(piece) {
        stage.append(piece);
      },
      async taken() {
        take();
      },
      async finish() {
        take();
        const record: StoredRecoveryCopy = { savedAt: Date.now(), copy: new Blob(parts) };
        await inStore('readwrite', (store) => store.put(record, copyKey));
      },
    };
  },
  async remove() {
    await inStore('readwrite', (store) => store.delete(copyKey));
  },
};
