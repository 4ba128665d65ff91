// The page's plate list: the core's list session, wrapped so that the view
// learns of every change and reads rows one by one, never the whole list,
// and the page's own state beside it (a file dragged over the window).
// The list exists before the core has loaded: until then it reads as an empty
// list, and the operations asked of it wait, in order, for the core.
import type {
  ChosenColumns,
  ComparisonSummary,
  CoreTexts,
  FieldChange,
  LprCore,
  PageState,
  PlateFieldColumn,
  RowChanges,
  RowView,
  StatusOption,
} from '@lprcore/lpr_page.mjs';

export type {
  ChosenColumns,
  ComparisonSummary,
  CoreTexts,
  FieldChange,
  RemovedRow,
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

/** The file of the last import, kept until the next one so that it can be read again as the user chooses. */
export interface ImportedFile {
  name: string;
  bytes: Uint8Array;
  append: boolean;
  /** The rows it gave. */
  found: number;
}

/** How a file is read again: the sheet by its name, the columns; null for what recognition finds. */
export interface ReadChoice {
  sheet: string | null;
  columns: ChosenColumns | null;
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
  /** Why the core could not be loaded, and how to try again; set while it has failed. */
  private loadFailure: { reason: string; retry: () => void } | null = null;
  private listeners = new Set<() => void>();
  private rowCache = new Map<number, RowView>();
  private statusOptionList: StatusOption[] | null = null;
  private columnList: PlateFieldColumn[] | null = null;
  private groupPositions: { version: number; group: string; positions: Uint32Array } | null = null;
  /** Bumped after every operation; the view redraws when it changes. */
  version = 0;
  /** Bumped when a file replaces the list: the table starts again at its top. */
  loadCount = 0;
  /** The file of the last import (whether or not it gave rows); null before any. */
  imported: ImportedFile | null = null;
  /** The banner's line of the last import: what it gave, or why it gave nothing. */
  importSummary = '';
  private reportJson: { importCount: number; json: string } | null = null;
  /** Bumped at every import: what the report of the last one showed belongs to it alone. */
  importCount = 0;
  /** The import report is open (the page's alone). */
  reportOpen = false;
  /** A file is being dragged over the window (the page's alone: no list state). */
  dragging = false;

  /** The list's state: the core's once it has loaded, an empty list before. */
  get state(): ListState {
    return this.pageState ?? this.emptyState;
  }

  /** True until the core has loaded or failed to load. */
  get loading(): boolean {
    return this.pageState === null && this.loadFailure === null;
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

  /**
   * The core could not be loaded: nothing can be done, and the banner says
   * so with `reason`, offering `retry` (which loads again) as "Reintentar".
   * What was asked before still waits, for a retry that loads the core;
   * what is asked meanwhile is refused (see whenLoaded for what is not).
   */
  failToLoad(reason: string, retry: () => void): void {
    if (this.pageState) return;
    this.loadFailure = { reason, retry };
    this.showLoadFailure();
  }

  /** True while the banner shows the load failure (the one message before the core). */
  get canRetryLoad(): boolean {
    return this.loadFailure !== null && this.messageBeforeCore.text !== '';
  }

  /** "Reintentar": loads the core again; the list reads as loading until it arrives or fails again. */
  retryLoad(): void {
    const retry = this.loadFailure?.retry;
    if (!retry) return;
    this.loadFailure = null;
    this.messageBeforeCore = { type: '', text: '' };
    this.changed();
    retry();
  }

  private showLoadFailure(): void {
    const reason = this.loadFailure?.reason;
    this.messageBeforeCore = { type: 'error', text: reason ? `${loadFailureText} Motivo: ${reason}` : loadFailureText };
    this.changed();
  }

  /**
   * Runs `action` with the core's state: now when the core has loaded, else
   * once it has (after the actions asked before it). While the core has
   * failed to load, the banner tells the user that nothing can be done.
   */
  whenReady(action: (state: PageState) => void): void {
    if (this.pageState) action(this.pageState);
    else if (this.loadFailure) this.showLoadFailure();
    else this.waiting.push(action);
  }

  /**
   * Runs `action` once the core has loaded, also when that is only after a
   * failed load and "Reintentar": for what the page does by itself at start
   * (the start file, the recovery copy's offer), which no one would ask again.
   */
  whenLoaded(action: (state: PageState) => void): void {
    if (this.pageState) action(this.pageState);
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
   * Error carrying the reader's message. The file is kept, to be read again
   * with `choice` (a sheet, columns), until the next one.
   */
  loadFile(name: string, bytes: Uint8Array, append = false, choice?: ReadChoice): number {
    const { core, state } = this.loaded();
    const address = core._malloc(Math.max(bytes.length, 1));
    // A file too large for the module's memory: a failure without a message of its own.
    if (address === 0) throw 'out of memory';
    this.imported = { name, bytes, append, found: 0 };
    this.importCount += 1;
    try {
      core.HEAPU8.set(bytes, address);
      const found = choice
        ? state.loadFileAs(name, address, bytes.length, append, choice.sheet, choice.columns)
        : state.loadFile(name, address, bytes.length, append);
      if (found > 0 && !append) this.loadCount += 1;
      this.imported.found = found;
      return found;
    } catch (failure) {
      // A file that could not be read has no report to show.
      this.imported = null;
      this.reportOpen = false;
      throw failure;
    } finally {
      core._free(address);
      this.changed();
    }
  }

  /** What the last file read did, as the core reports it (import/import_report_json.hpp); null before any. */
  importReportJson(): string | null {
    if (!this.imported || !this.pageState) return null;
    // Made once per import: the report's view is drawn again at every change of the list.
    if (this.reportJson?.importCount !== this.importCount) {
      this.reportJson = { importCount: this.importCount, json: this.pageState.importReportJson() };
    }
    return this.reportJson.json;
  }

  /** The message of a file without records: what was read and looked for. */
  noPlatesFoundText(): string {
    return this.loaded().state.noPlatesFoundText();
  }

  /** The report's left-out rows at these indexes, added all the same (one step); the number added. */
  addLeftOutRows(indexes: number[]): number {
    let added = 0;
    this.run((s) => (added = s.addLeftOutRows(indexes)));
    return added;
  }

  /**
   * Reads the system's file and compares the list with it from now on; only
   * once the core has loaded. Returns the number of the system's records. A
   * reader failure is thrown as for loadFile.
   */
  compareWithSystem(name: string, bytes: Uint8Array): number {
    const { core, state } = this.loaded();
    const address = core._malloc(Math.max(bytes.length, 1));
    if (address === 0) throw 'out of memory';
    try {
      core.HEAPU8.set(bytes, address);
      return state.compareWithSystem(name, address, bytes.length);
    } finally {
      core._free(address);
      this.changed();
    }
  }

  /** The comparison with the system for the list as it is now; null without one or before the core. */
  comparison(): ComparisonSummary | null {
    return this.pageState?.comparisonSummary() ?? null;
  }

  /** The mark and the system's values of a changed row, by its 1-based number in the list. */
  comparisonOf(number: number): { mark: string; changes: FieldChange[] } {
    const state = this.pageState;
    if (!state) return { mark: '', changes: [] };
    const mark = state.comparisonMark(number - 1);
    return { mark, changes: mark === 'changed' ? state.comparisonChanges(number - 1) : [] };
  }

  /**
   * The rows of one group of the comparison ("added" or "changed"), read
   * lazily like the shown rows; the group's positions are read once a version.
   */
  groupRows(group: string): ShownRows {
    const { state } = this.loaded();
    if (this.groupPositions?.version !== this.version || this.groupPositions.group !== group) {
      this.groupPositions = { version: this.version, group, positions: state.comparisonRows(group) };
    }
    const { positions } = this.groupPositions;
    const rowAt = (index: number) => this.rowAt(state, positions[index]);
    const hasIssue = (row: RowView) => Boolean(row.plateIssue || row.cardIssue || row.endIssue);
    return {
      count: positions.length,
      at: rowAt,
      indexOf: (id) => {
        for (let index = 0; index < positions.length; index++) if (rowAt(index).id === id) return index;
        return -1;
      },
      nextIssue: (from, backwards) => {
        for (let step = 1; step <= positions.length; step++) {
          const index =
            (((backwards ? from - step : from + step) % positions.length) + positions.length) % positions.length;
          if (hasIssue(rowAt(index))) return index;
        }
        return -1;
      },
      version: this.version,
    };
  }

  /** The index-th row the export would remove, as the system has it. */
  removedRow(index: number) {
    return this.loaded().state.removedRow(index);
  }

  /** Compares the list with the system again when it changed since; the view redraws when it did. */
  refreshComparison(): void {
    if (this.pageState?.refreshComparison()) this.changed();
  }

  keepRemoved(index: number): void {
    this.run((s) => s.keepRemoved(index));
  }
  endComparison(): void {
    this.run((s) => s.endComparison());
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

  /** The offer of the copy kept by offerRecoveryCopy, as the banner shows it now. */
  recoveryOfferText(): string {
    return this.loaded().state.recoveryOfferText(Date.now());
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

  /** Opens or closes the import report; it opens only once a file has been read. */
  setReportOpen(open: boolean): void {
    const shown = open && this.imported !== null;
    if (this.reportOpen === shown) return;
    this.reportOpen = shown;
    this.changed();
  }

  setDragging(dragging: boolean): void {
    if (this.dragging === dragging) return;
    this.dragging = dragging;
    this.changed();
  }
}
