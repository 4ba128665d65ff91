// The page's plate list: the core's PlateListState, wrapped so that the view
// learns of every change and reads rows one by one, never the whole list.
import type { LprCore, PageState, RowChanges, RowView } from '@lprcore/lpr_page.mjs';

export type { RowChanges, RowView } from '@lprcore/lpr_page.mjs';
export type MessageType = 'ok' | 'error' | 'info';

/** The rows the table shows, read lazily by index among the shown rows. */
export interface ShownRows {
  count: number;
  /** The shown row at `index` (0-based among the shown rows). */
  at(index: number): RowView;
  /** Index among the shown rows of the row with this id, or -1. */
  indexOf(id: string): number;
  /** Changes whenever any shown row may read differently. */
  version: number;
}

export class PlateList {
  readonly state: PageState;
  private readonly core: LprCore;
  private listeners = new Set<() => void>();
  private rowCache = new Map<number, RowView>();
  /** Bumped after every operation; the view redraws when it changes. */
  version = 0;

  constructor(core: LprCore) {
    this.core = core;
    this.state = new core.PageState();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private changed(): void {
    this.version += 1;
    this.rowCache.clear();
    for (const listener of this.listeners) listener();
  }

  /** Runs an operation of the state and tells the view. */
  private run<T>(operation: (state: PageState) => T): T {
    try {
      return operation(this.state);
    } finally {
      this.changed();
    }
  }

  shownRows(): ShownRows {
    const state = this.state;
    return {
      count: state.visibleCount(),
      at: (index) => this.rowAt(state.visiblePosition(index)),
      indexOf: (id) => state.visibleIndexOf(id),
      version: this.version,
    };
  }

  private rowAt(position: number): RowView {
    let row = this.rowCache.get(position);
    if (!row) {
      row = this.state.rowView(position)!;
      this.rowCache.set(position, row);
    }
    return row;
  }

  upperCase(text: string): string {
    return this.core.upperCase(text);
  }

  /**
   * Reads a file's bytes and, when they hold plate rows, loads them.
   * Returns the number of rows found (0 leaves the list as it was). A reader
   * failure is thrown as an Error carrying the reader's message.
   */
  loadFile(name: string, bytes: Uint8Array): number {
    const address = this.core._malloc(Math.max(bytes.length, 1));
    // A file too large for the module's memory: a failure without a message of its own.
    if (address === 0) throw 'out of memory';
    try {
      this.core.HEAPU8.set(bytes, address);
      return this.run((state) => state.loadFile(name, address, bytes.length));
    } finally {
      this.core._free(address);
    }
  }

  addRow(): void { this.run((s) => s.addRow()); }
  updateRow(id: string, changes: RowChanges): void { this.run((s) => s.updateRow(id, changes)); }
  duplicateRow(id: string): void { this.run((s) => s.duplicateRow(id)); }
  duplicateFirstSelected(): void { this.run((s) => s.duplicateFirstSelected()); }
  deleteRow(id: string): void { this.run((s) => s.deleteRow(id)); }
  deleteSelected(): void { this.run((s) => s.deleteSelected()); }
  toggleRow(id: string): void { this.run((s) => s.toggleRow(id)); }
  toggleAll(tick: boolean): void { this.run((s) => s.toggleAll(tick)); }
  setSearch(text: string): void { this.run((s) => s.setSearch(text)); }
  newList(confirm: (question: string) => boolean): void { this.run((s) => s.newList(confirm)); }
  markExported(): void { this.run((s) => s.markExported()); }
  showMessage(type: MessageType, text: string): void { this.run((s) => s.showMessage(type, text)); }
  dismissMessage(): void { this.run((s) => s.dismissMessage()); }

  setDragging(dragging: boolean): void {
    if (this.state.dragging() !== dragging) this.run((s) => s.setDragging(dragging));
  }
}
