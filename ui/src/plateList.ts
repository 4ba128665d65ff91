// The page's plate list: the core's list session, wrapped so that the view
// learns of every change and reads rows one by one, never the whole list,
// and the page's own state beside it (a file dragged over the window).
// The list exists before the core has loaded: until then it reads as an empty
// list, and the operations asked of it wait, in order, for the core.
import type {
  CoreTexts,
  LprCore,
  PageState,
  PlateFieldColumn,
  RowChanges,
  RowView,
  StatusOption,
} from '@lprcore/lpr_page.mjs';

export type {
  CoreTexts,
  PageState,
  PlateFieldColumn,
  PlateFieldName,
  RowChanges,
  RowView,
  StatusOption,
} from '@lprcore/lpr_page.mjs';
import type { DateSide } from './dateEditor';
export type MessageType = 'ok' | 'error' | 'info';

/** What the screen reads of the list. */
export type ListState = Pick<
  PageState,
  | 'rowCount'
  | 'selectedCount'
  | 'hiddenSelectedCount'
  | 'firstSelectedId'
  | 'search'
  | 'fileName'
  | 'dirty'
  | 'messageType'
  | 'messageText'
  | 'activeCount'
  | 'visibleCount'
  | 'allVisibleSelected'
  | 'canUndo'
  | 'canRedo'
  | 'onlyWithIssues'
  | 'sortColumn'
  | 'sortDescending'
  | 'issueRowCount'
>;

/** The rows the table shows, read lazily by index among the shown rows. */
export interface ShownRows {
  count: number;
  /** The shown row at `index` (0-based among the shown rows). */
  at(index: number): RowView;
  /** Index among the shown rows of the row with this id, or -1. */
  indexOf(id: string): number;
  /** The next shown row with a message after `from` (before it when backwards), wrapping; -1 if none. */
  nextIssue(from: number, backwards: boolean): number;
  /** Changes whenever any shown row may read differently. */
  version: number;
}

export const loadFailureText = 'No se pudo cargar el programa.';

/**
 * What each read of the screen gives on a fresh list: the list as it reads
 * while the core is not there (a test compares it with a fresh core state).
 */
export const freshListState: { [Name in keyof ListState]: ReturnType<ListState[Name]> } = {
  rowCount: 0,
  selectedCount: 0,
  hiddenSelectedCount: 0,
  firstSelectedId: '',
  search: '',
  fileName: null,
  dirty: false,
  messageType: '',
  messageText: '',
  activeCount: 0,
  visibleCount: 0,
  allVisibleSelected: false,
  canUndo: false,
  canRedo: false,
  onlyWithIssues: false,
  sortColumn: '',
  sortDescending: false,
  issueRowCount: 0,
};

/** An object whose methods answer with these values. */
function answering<Values extends object>(values: Values): { [Name in keyof Values]: () => Values[Name] } {
  return Object.fromEntries(Object.entries(values).map(([name, value]) => [name, () => value])) as {
    [Name in keyof Values]: () => Values[Name];
  };
}

export class PlateList {
  private core: LprCore | null = null;
  private pageState: PageState | null = null;
  /** Before the core is there: the search being typed and the page's own message. */
  private searchTyped = '';
  private messageBeforeCore: { type: MessageType | ''; text: string } = { type: '', text: '' };
  private readonly emptyState: ListState = {
    ...answering(freshListState),
    search: () => this.searchTyped,
    messageType: () => this.messageBeforeCore.type,
    messageText: () => this.messageBeforeCore.text,
  };
  /** Operations asked before the core loaded, in the order they were asked. */
  private waiting: ((state: PageState) => void)[] = [];
  private loadFailed = false;
  private listeners = new Set<() => void>();
  private rowCache = new Map<number, RowView>();
  private statusOptionList: StatusOption[] | null = null;
  private columnList: PlateFieldColumn[] | null = null;
  /** Bumped after every operation; the view redraws when it changes. */
  version = 0;
  /** Bumped when a file replaces the list: the table starts again at its top. */
  loadCount = 0;
  /** A file is being dragged over the window (the page's alone: no list state). */
  dragging = false;

  /** The list's state: the core's once it has loaded, an empty list before. */
  get state(): ListState {
    return this.pageState ?? this.emptyState;
  }

  /** True until the core has loaded or failed to load. */
  get loading(): boolean {
    return this.pageState === null && !this.loadFailed;
  }

  /**
   * Takes the loaded core: the list becomes the core's own, and the
   * operations that waited for it run in the order they were asked.
   */
  bind(core: LprCore): void {
    if (this.pageState) return;
    const state = new core.PageState();
    this.core = core;
    this.pageState = state;
    const waiting = this.waiting;
    this.waiting = [];
    for (const action of waiting) {
      try {
        action(state);
      } catch (failure) {
        // As from an event handler of its own: reported, and the rest still runs.
        setTimeout(() => {
          throw failure;
        });
      }
    }
    this.changed();
  }

  /** The core could not be loaded: nothing can be done, and the banner says so. */
  failToLoad(): void {
    if (this.pageState) return;
    this.loadFailed = true;
    this.waiting = [];
    this.showLoadFailure();
  }

  private showLoadFailure(): void {
    this.messageBeforeCore = { type: 'error', text: loadFailureText };
    this.changed();
  }

  /**
   * Runs `action` with the core's state: now when the core has loaded, else
   * once it has (after the actions asked before it). Without a core to come,
   * the banner tells the user that nothing can be done.
   */
  whenReady(action: (state: PageState) => void): void {
    if (this.pageState) action(this.pageState);
    else if (this.loadFailed) this.showLoadFailure();
    else this.waiting.push(action);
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

  /** Runs an operation of the state, once there is one, and tells the view. */
  private run(operation: (state: PageState) => void): void {
    this.whenReady((state) => {
      try {
        operation(state);
      } finally {
        this.changed();
      }
    });
  }

  /** The loaded core and its state; only rows and files need them, and both come after the load. */
  private loaded(): { core: LprCore; state: PageState } {
    if (!this.core || !this.pageState) throw new Error(loadFailureText);
    return { core: this.core, state: this.pageState };
  }

  shownRows(): ShownRows {
    const { state } = this.loaded();
    return {
      count: state.visibleCount(),
      at: (index) => this.rowAt(state, state.visiblePosition(index)),
      indexOf: (id) => state.visibleIndexOf(id),
      nextIssue: (from, backwards) => state.nextIssueIndex(from, backwards),
      version: this.version,
    };
  }

  private rowAt(state: PageState, position: number): RowView {
    let row = this.rowCache.get(position);
    if (!row) {
      row = state.rowView(position)!;
      this.rowCache.set(position, row);
    }
    return row;
  }

  upperCase(text: string): string {
    return this.loaded().core.upperCase(text);
  }

  /** A typed start or end read by the core's date rule (dateEditor's DateRule). */
  readDate(text: string, side: DateSide): string | null {
    return this.loaded().core.readDateText(text, side === 'end');
  }

  /** The status options as the core names them, read once. */
  statusOptions(): StatusOption[] {
    this.statusOptionList ??= this.loaded().core.statusOptions();
    return this.statusOptionList;
  }

  /** The table's columns as the core names the record's fields, read once. */
  plateFields(): PlateFieldColumn[] {
    this.columnList ??= this.loaded().core.plateFields();
    return this.columnList;
  }

  /** The sentences the page shares with lpr-convert, made by the core; only once it has loaded. */
  texts(): CoreTexts {
    return this.loaded().core;
  }

  /**
   * Reads a file's bytes and, when they hold plate rows, loads them; only
   * once the core has loaded (see whenReady). Returns the number of rows
   * found (0 leaves the list as it was). A reader failure is thrown as an
   * Error carrying the reader's message.
   */
  loadFile(name: string, bytes: Uint8Array, append = false): number {
    const { core, state } = this.loaded();
    const address = core._malloc(Math.max(bytes.length, 1));
    // A file too large for the module's memory: a failure without a message of its own.
    if (address === 0) throw 'out of memory';
    try {
      core.HEAPU8.set(bytes, address);
      const found = state.loadFile(name, address, bytes.length, append);
      if (found > 0 && !append) this.loadCount += 1;
      return found;
    } finally {
      core._free(address);
      this.changed();
    }
  }

  /**
   * Reads a recovery copy's bytes and keeps it to be restored; only once the
   * core has loaded. Returns when it was made (ms since 1970), or -1 when
   * the copy is damaged.
   */
  offerRecoveryCopy(bytes: Uint8Array): number {
    const { core, state } = this.loaded();
    const address = core._malloc(Math.max(bytes.length, 1));
    if (address === 0) return -1;
    try {
      core.HEAPU8.set(bytes, address);
      return state.offerRecoveryCopy(address, bytes.length);
    } finally {
      core._free(address);
    }
  }

  /** The offered recovery copy becomes the list, as unexported changes. */
  restoreRecoveryCopy(): void {
    this.run((s) => {
      if (s.restoreRecoveryCopy() > 0) this.loadCount += 1;
    });
  }

  /** How the last file loaded was read, when not as UTF-8 with commas; else empty. */
  readingNote(): string {
    return this.loaded().state.readingNote();
  }

  addRow(): void {
    this.run((s) => s.addRow());
  }
  /** `typingSession` names one focus of one field: its edits make one history step. */
  updateRow(id: string, changes: RowChanges, typingSession = 0): void {
    this.run((s) => s.updateRow(id, changes, typingSession));
  }
  undo(): void {
    this.run((s) => s.undo());
  }
  redo(): void {
    this.run((s) => s.redo());
  }
  setSelectedStatus(status: string): void {
    this.run((s) => s.setSelectedStatus(status));
  }
  setSelectedDates(start: string | null, end: string | null): void {
    this.run((s) => s.setSelectedDates(start, end));
  }
  sortBy(column: string, descending: boolean): void {
    this.run((s) => s.sortBy(column, descending));
  }
  setOnlyWithIssues(only: boolean): void {
    this.run((s) => s.setOnlyWithIssues(only));
  }
  /** The selected rows as tab-separated text ("" without a selection); with `cut` they are deleted too. */
  copySelected(cut: boolean): string {
    if (!this.pageState || this.pageState.selectedCount() === 0) return '';
    let text = '';
    this.run((s) => (text = cut ? s.cutSelected() : s.copySelected()));
    return text;
  }
  /** Appends the plate rows found in pasted text (selecting them); the banner says how many. */
  paste(text: string, done?: (appended: number) => void): void {
    this.run((s) => done?.(s.paste(text)));
  }
  duplicateRow(id: string): void {
    this.run((s) => s.duplicateRow(id));
  }
  duplicateFirstSelected(): void {
    this.run((s) => s.duplicateFirstSelected());
  }
  deleteRow(id: string): void {
    this.run((s) => s.deleteRow(id));
  }
  deleteSelected(): void {
    this.run((s) => s.deleteSelected());
  }
  toggleRow(id: string): void {
    this.run((s) => s.toggleRow(id));
  }
  toggleAll(tick: boolean): void {
    this.run((s) => s.toggleAll(tick));
  }
  newList(confirm: (question: string) => boolean): void {
    this.run((s) => s.newList(confirm));
  }
  markExported(): void {
    this.run((s) => s.markExported());
  }
  showMessage(type: MessageType, text: string): void {
    this.run((s) => s.showMessage(type, text));
  }

  setSearch(text: string): void {
    // The field shows the text at once; the search itself waits for the core.
    if (!this.pageState) {
      this.searchTyped = text;
      this.changed();
    }
    this.run((s) => s.setSearch(text));
  }

  dismissMessage(): void {
    if (this.pageState) this.run((s) => s.dismissMessage());
    else {
      this.messageBeforeCore = { type: '', text: '' };
      this.changed();
    }
  }

  setDragging(dragging: boolean): void {
    if (this.dragging === dragging) return;
    this.dragging = dragging;
    this.changed();
  }
}
