// The recovery copy of a list with unexported changes, so that a crash or a
// power cut loses nothing. A second after the last change the core writes
// the copy in short slices between the page's other work (none holds the
// page for more than a few milliseconds) and the store keeps it; a change
// during the writing starts it again. Export, "Nueva lista" and a list that
// is clean again remove the copy (the desktop host removes it too when the
// program ends normally). At start a copy that
// is there is offered in the banner until the user restores it, closes the
// offer or changes the list; an offer left unanswered, or withdrawn by a
// change, keeps its copy for a later start. A copy that cannot be kept (a
// full disk, a data folder others may change) is told once in the banner,
// with the reason, and tried again after the next change.
import type { FileAccess } from './fileAccess';
import type { PageState, PlateList } from './plateList';
import type { RecoveryStore } from './recoveryStore';

/** The banner's text when no copy could be kept: the store's reason, if it gave one. */
export function recoveryFailureText(failure: unknown): string {
  const reason = typeof failure === 'string' ? failure : failure instanceof Error ? failure.message : '';
  return reason === '' ? 'No se guarda copia de recuperación.' : `No se guarda copia de recuperación: ${reason}`;
}

export interface RecoveryTiming {
  /** Quiet time after the last change before the copy is written. */
  delayMs: number;
  /** The longest the core writes in one go before the page gets its turn back. */
  sliceMs: number;
}

const defaultTiming: RecoveryTiming = { delayMs: 1000, sliceMs: 2 };
/**
 * Bytes per piece: small enough that each piece, and the text made of it for
 * the host, dies young (large texts are collected only with the whole heap).
 */
const pieceBytes = 32 * 1024;

const nextTurn = () => new Promise<void>((resume) => setTimeout(resume, 0));

export class RecoveryKeeper {
  /** The offer's text while a copy from an earlier run is offered, else null. */
  offer: string | null = null;
  /** Why the last copy could not be kept, while the banner tells it, else null. */
  failure: string | null = null;
  /** The failure told last: the same is not told again until a copy has been kept. */
  private toldFailure: string | null = null;
  private state: PageState | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** Bumped when a write in progress must stop (a change, a removal). */
  private generation = 0;
  private writing = false;
  /** This run's copy is kept (and not removed since). */
  private kept = false;
  /** Bumped by every removal: a copy whose writing began before one is not this run's to keep. */
  private removals = 0;
  /** Saves and removals reach the store one after the other, in the order asked. */
  private queue: Promise<unknown> = Promise.resolve();
  /** The revision of the rows in the copy last kept. */
  private keptRevision = -1;
  private listeners = new Set<() => void>();

  constructor(
    private readonly list: PlateList,
    private readonly store: RecoveryStore,
    private readonly timing: RecoveryTiming = defaultTiming,
  ) {}

  /** Looks for a copy to offer and starts keeping the list's. */
  start(): void {
    this.list.whenLoaded((state) => {
      this.state = state;
      this.list.subscribe(() => this.listChanged());
    });
    this.store
      .load()
      .then((bytes) => {
        if (!bytes) return;
        this.list.whenLoaded((state) => {
          // Not offered over changes made meanwhile; nor replaced by their copy.
          if (state.dirty()) {
            this.inTurn(() => this.store.pass()).catch(() => {});
            return;
          }
          const savedAt = this.list.offerRecoveryCopy(bytes);
          // The offer names the copy's file, its rows and its day and time.
          if (savedAt >= 0) this.setOffer(this.list.recoveryOfferText());
        });
      })
      .catch(() => {});
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The offered copy becomes the list, as unexported changes. */
  restore(): void {
    if (this.offer === null) return;
    this.setOffer(null);
    this.list.restoreRecoveryCopy();
  }

  /** Closes the offer; its copy stays until an export or a new change replaces it. */
  decline(): void {
    this.setOffer(null);
  }

  /** Closes the failure's banner; the next change tries again, and only a new failure is told. */
  dismissFailure(): void {
    this.setFailure(null);
  }

  /** The list was exported or emptied by "Nueva lista": no copy is kept, not even one offered. */
  forget(): void {
    this.setOffer(null);
    this.remove();
  }

  private setOffer(offer: string | null): void {
    if (this.offer === offer) return;
    this.offer = offer;
    for (const listener of this.listeners) listener();
  }

  private setFailure(failure: string | null): void {
    if (this.failure === failure) return;
    this.failure = failure;
    for (const listener of this.listeners) listener();
  }

  private inTurn<T>(operation: () => Promise<T>): Promise<T> {
    const done = this.queue.then(operation);
    this.queue = done.catch(() => {});
    return done;
  }

  private remove(): void {
    clearTimeout(this.timer);
    this.generation += 1;
    this.removals += 1;
    this.kept = false;
    this.keptRevision = -1;
    this.inTurn(() => this.store.remove()).catch(() => {});
  }

  private listChanged(): void {
    const state = this.state;
    if (!state) return;
    if (!state.dirty()) {
      if (this.kept) this.remove();
      else clearTimeout(this.timer);
      return;
    }
    // A change made while the offer stands withdraws it, and the copy
    // offered stays, untouched, for a later start: the user never chose to
    // leave it. (A copy restored, or an offer closed, is replaced by the
    // list's own copy.)
    if (this.offer !== null) {
      this.setOffer(null);
      this.inTurn(() => this.store.pass()).catch(() => {});
    }
    if (state.rowsRevision() === this.keptRevision) return;
    clearTimeout(this.timer);
    this.generation += 1;
    this.timer = setTimeout(() => void this.write(), this.timing.delayMs);
  }

  private async write(): Promise<void> {
    const state = this.state;
    if (!state || this.writing) return;
    this.writing = true;
    const generation = this.generation;
    const removals = this.removals;
    const revision = state.rowsRevision();
    const stale = () => this.generation !== generation || state.rowsRevision() !== revision || !state.dirty();
    try {
      const writing = this.store.write();
      state.beginRecoveryCopy(Date.now());
      for (let left = 1; left > 0;) {
        const started = performance.now();
        do {
          left = state.writeRecoveryRows(pieceBytes);
          writing.add(state.recoveryPiece());
        } while (left > 0 && performance.now() - started < this.timing.sliceMs);
        if (left < 0) return;
        // The store has taken what was written before more is made.
        await writing.taken();
        await nextTurn();
        if (stale()) return;
      }
      await this.inTurn(() => writing.finish());
      this.toldFailure = null;
      this.setFailure(null);
      if (this.removals !== removals) return;
      this.kept = true;
      this.keptRevision = revision;
      // The list became clean while the copy was on its way: it goes again.
      if (!state.dirty()) this.remove();
    } catch (failure) {
      // A copy that could not be kept is tried again at the next change.
      const text = recoveryFailureText(failure);
      if (text !== this.toldFailure) {
        this.toldFailure = text;
        this.setFailure(text);
      }
    } finally {
      this.writing = false;
      // Changes that came while writing are written now.
      if (this.generation !== generation && state.dirty() && state.rowsRevision() !== this.keptRevision) {
        clearTimeout(this.timer);
        this.timer = setTimeout(() => void this.write(), this.timing.delayMs);
      }
    }
  }
}

/** The same file access, with every export that was saved removing the recovery copy. */
export function forgetOnExport(files: FileAccess, recovery: RecoveryKeeper): FileAccess {
  return {
    ...files,
    async saveBytes(bytes, defaultName) {
      const saved = await files.saveBytes(bytes, defaultName);
      if (saved !== null) recovery.forget();
      return saved;
    },
  };
}
