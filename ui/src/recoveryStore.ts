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
  /**
   * Replaces the kept copy with the pieces given, as one; rejects when it could not be kept, with
   * the reason in the user's words (a text) when one is known.
   */
  finish(): Promise<void>;
}

export interface RecoveryStore {
  /** The kept copy's bytes, or null when there is none. */
  load(): Promise<Uint8Array | null>;
  write(): RecoveryWriting;
  remove(): Promise<void>;
  /** The copy load() gave was never offered (the list had changes by then): it stays, untouched, for a later start. */
  pass(): Promise<void>;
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
    async pass() {
      await host.invoke('recovery_pass', {});
    },
  };
}

// In a browser, every tab (or window) of the page keeps its own record and
// holds a Web Lock named after it for as long as it lives, so a record whose
// lock nobody holds was left by a tab that closed or crashed: only such a
// record is offered, and the tab offering it holds its lock in turn. Tabs
// never write or remove each other's live records. Without Web Locks (an old
// browser) all tabs share one record, as the version before did.
export const recoveryDatabaseName = 'quorel-lpr';
const storeName = 'recovery';
/** The one record without Web Locks, and the one the version before kept. */
const sharedKey = 'copy';
const tabKeyPrefix = 'copy-';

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

/** Runs requests in one transaction and resolves, with the last request's result, once it has committed. */
async function inStore<T>(
  mode: IDBTransactionMode,
  use: (store: IDBObjectStore) => IDBRequest<T> | void,
): Promise<T | undefined> {
  const database = await openDatabase();
  try {
    return await new Promise<T | undefined>((resolve, reject) => {
      const transaction = database.transaction(storeName, mode);
      const request = use(transaction.objectStore(storeName));
      transaction.oncomplete = () => resolve(request ? request.result : undefined);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    database.close();
  }
}

function isRecoveryRecord(stored: unknown): stored is StoredRecoveryCopy {
  const record = stored as StoredRecoveryCopy | undefined;
  return !!record && typeof record.savedAt === 'number' && record.copy instanceof Blob && record.copy.size > 0;
}

async function readRecord(key: string): Promise<Uint8Array | null> {
  const stored = await inStore('readonly', (store) => store.get(key));
  return isRecoveryRecord(stored) ? new Uint8Array(await stored.copy.arrayBuffer()) : null;
}

/** Every recovery record kept, newest first (their copies stay Blobs, unread). */
async function keptRecords(): Promise<{ key: string; savedAt: number }[]> {
  const records: { key: string; savedAt: number }[] = [];
  await inStore('readonly', (store) => {
    const cursor = store.openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) return;
      const key = at.key;
      if (
        typeof key === 'string' &&
        (key === sharedKey || key.startsWith(tabKeyPrefix)) &&
        isRecoveryRecord(at.value)
      ) {
        records.push({ key, savedAt: at.value.savedAt });
      }
      at.continue();
    };
  });
  return records.sort((a, b) => b.savedAt - a.savedAt);
}

const lockName = (key: string) => `${recoveryDatabaseName} recovery ${key}`;

/**
 * Takes the record's lock and holds it until the returned release is called;
 * with `ifAvailable`, gives null at once when another tab holds it.
 */
function holdLock(key: string, ifAvailable: boolean): Promise<(() => void) | null> {
  return new Promise((resolve, reject) => {
    navigator.locks
      .request(lockName(key), { ifAvailable }, (lock) => {
        if (!lock) return resolve(null);
        return new Promise<void>((release) => resolve(() => release()));
      })
      .catch(reject);
  });
}

class BrowserRecoveryStore implements RecoveryStore {
  /** This tab's record and its lock, held for the tab's life; null without Web Locks. Made at first use. */
  private own: { key: string; held: Promise<unknown> } | null | undefined;
  /** The record of an earlier tab that load() gave, with this tab's hold on its lock. */
  private offered: { key: string; release: () => void } | null = null;

  private ownRecord() {
    if (this.own === undefined) {
      // Web Locks exist only in a secure context, where randomUUID does too.
      if (typeof navigator.locks?.request !== 'function') {
        this.own = null;
      } else {
        const key = tabKeyPrefix + crypto.randomUUID();
        const held = holdLock(key, false);
        // A lock that could not be had fails each write instead.
        held.catch(() => {});
        this.own = { key, held };
      }
    }
    return this.own;
  }

  async load(): Promise<Uint8Array | null> {
    const own = this.ownRecord();
    if (!own) return readRecord(sharedKey);
    // The records are read before the locks: a tab holds its lock before it
    // puts its record, so a record read whose lock is free afterwards has no
    // live tab.
    const records = await keptRecords();
    const { held = [] } = await navigator.locks.query();
    const live = new Set(held.map((lock) => lock.name));
    for (const { key } of records) {
      if (key === own.key || live.has(lockName(key))) continue;
      // Another tab starting at the same moment may have taken it since.
      const release = await holdLock(key, true);
      if (!release) continue;
      const bytes = await readRecord(key);
      if (!bytes) {
        release();
        continue;
      }
      this.offered = { key, release };
      return bytes;
    }
    return null;
  }

  write(): RecoveryWriting {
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
      finish: async () => {
        take();
        const record: StoredRecoveryCopy = { savedAt: Date.now(), copy: new Blob(parts) };
        const own = this.ownRecord();
        await own?.held;
        // This tab's own copy replaces the one offered, in the same transaction.
        const replaced = this.offered;
        try {
          await inStore('readwrite', (store) => {
            store.put(record, own ? own.key : sharedKey);
            if (replaced) store.delete(replaced.key);
          });
        } catch (failure) {
          throw failure instanceof DOMException && failure.name === 'QuotaExceededError'
            ? 'el navegador no tiene espacio para ella'
            : failure;
        }
        this.letGo(replaced);
      },
    };
  }

  async remove(): Promise<void> {
    const own = this.ownRecord();
    const offered = this.offered;
    await inStore('readwrite', (store) => {
      store.delete(own ? own.key : sharedKey);
      if (offered) store.delete(offered.key);
    });
    this.letGo(offered);
  }

  async pass(): Promise<void> {
    this.letGo(this.offered);
  }

  /** The offered record is gone, or left to a later start: its lock is released. */
  private letGo(offered: { key: string; release: () => void } | null): void {
    if (!offered) return;
    offered.release();
    if (this.offered === offered) this.offered = null;
  }
}

export const browserRecoveryStore: RecoveryStore = new BrowserRecoveryStore();
