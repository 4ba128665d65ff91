// Types of the core's WebAssembly module (wasm/page_binding.cpp).

declare module '@lprcore/lpr_page.mjs' {
  /** The fields of a plate record, by the names the core gives them, in record order. */
  export type PlateFieldName = 'plate' | 'card' | 'owner' | 'start' | 'end' | 'status';

  /** A row's validation messages, under the field each concerns ("plateIssue", "cardIssue", "endIssue"). */
  export type FieldIssues = Partial<Record<`${PlateFieldName}Issue`, string>>;

  /** One row of the list as the table draws it: its fields, and what the table shows beside them. */
  export interface RowView extends Record<PlateFieldName, string>, FieldIssues {
    id: string;
    /** 1-based position in the whole list. */
    number: number;
    selected: boolean;
  }

  /** The columns the user chose to read a file with: each counted from 1, 0 for none. */
  export type ChosenColumns = Record<PlateFieldName | 'surname' | 'headerRow', number>;

  export type RowChanges = Partial<Record<PlateFieldName, string>>;

  /** The comparison with the system's file, as it stands for the list as it is now. */
  export interface ComparisonSummary {
    systemName: string;
    added: number;
    removed: number;
    changed: number;
    unchanged: number;
    conflicts: number;
    /** Exporting would remove more than 20 plates, or more than 10 % of the system's. */
    removalsNeedQuestion: boolean;
    /** Changes whenever the comparison was made again, and the rows' marks may have changed. */
    revision: number;
  }

  /** A changed field of a row, with the value the system has. */
  export interface FieldChange {
    field: PlateFieldName;
    before: string;
  }

  /** A row the export would remove, as the system has it. */
  export type RemovedRow = Record<PlateFieldName, string>;

  /** The page's PlateListState. */
  export interface PageState {
    rowCount(): number;
    selectedCount(): number;
    /** Selected rows that the search or the problem-rows filter hides. */
    hiddenSelectedCount(): number;
    /** The selected row that joined the selection first, or "". */
    firstSelectedId(): string;
    search(): string;
    fileName(): string | null;
    dirty(): boolean;
    /** "ok", "error", "info", or "" without a message. */
    messageType(): string;
    messageText(): string;
    canUndo(): boolean;
    canRedo(): boolean;
    onlyWithIssues(): boolean;
    /** The column the list is sorted by ("plate", "card", ...), or "". */
    sortColumn(): string;
    sortDescending(): boolean;
    issueRowCount(): number;
    nextIssueIndex(from: number, backwards: boolean): number;
    undo(): void;
    redo(): void;
    setSelectedStatus(status: string): void;
    setSelectedDates(start: string | null, end: string | null): void;
    sortBy(column: string, descending: boolean): void;
    setOnlyWithIssues(only: boolean): void;
    copySelected(): string;
    cutSelected(): string;
    paste(text: string): number;
    activeCount(): number;
    missingCount(): number;
    visibleCount(): number;
    rowsRevision(): number;
    visibleRevision(): number;
    visiblePosition(shown: number): number;
    visibleIndexOf(id: string): number;
    allVisibleSelected(): boolean;
    rowView(position: number): RowView | null;
    loadFile(name: string, bytesAddress: number, byteCount: number, append: boolean): number;
    /**
     * loadFile as the user chose: `sheet` names the sheet to read (no other is tried), `columns` the column of
     * each field (counted from 1, 0 for none) and the header row; null for what recognition finds.
     */
    loadFileAs(
      name: string,
      bytesAddress: number,
      byteCount: number,
      append: boolean,
      sheet: string | null,
      columns: ChosenColumns | null,
    ): number;
    /** The report's left-out rows at these indexes of its "leftOut", appended and selected (one step). */
    addLeftOutRows(indexes: number[]): number;
    /**
     * Reads the system's file by the import's rules, without touching the list, and compares the list with it
     * from now on (until endComparison, "Nueva lista" or another import); the number of the system's records.
     */
    compareWithSystem(name: string, bytesAddress: number, byteCount: number): number;
    endComparison(): void;
    /** Compares again when the list changed since the comparison was last made; true when it did. */
    refreshComparison(): boolean;
    /** The comparison as last made (see refreshComparison); null without one. */
    comparisonSummary(): ComparisonSummary | null;
    /** The mark of the row at a position of the whole list: "added", "changed", "conflict" or "". */
    comparisonMark(position: number): string;
    /** The positions in the whole list of one group's rows ("added" or "changed"), in list order. */
    comparisonRows(group: string): Uint32Array;
    /** The changed fields of the row at a position, with the system's values. */
    comparisonChanges(position: number): FieldChange[];
    /** The index-th row the export would remove; null past the last. */
    removedRow(index: number): RemovedRow | null;
    /** "Mantener": the index-th removed row goes back to the list as it was, in one undoable step. */
    keepRemoved(index: number): void;
    /** How the last file loaded was read, when not as UTF-8 with commas; else empty. */
    readingNote(): string;
    /** What the last file read did, as JSON text: the object of lpr-convert --json's "report". */
    importReportJson(): string;
    /** The message of a file without records: what was read and looked for. */
    noPlatesFoundText(): string;
    addRow(): void;
    updateRow(id: string, changes: RowChanges, typingSession: number): void;
    duplicateRow(id: string): void;
    duplicateFirstSelected(): void;
    deleteRow(id: string): void;
    deleteSelected(): void;
    toggleRow(id: string): void;
    toggleAll(tick: boolean): void;
    setSearch(text: string): void;
    newList(confirm: (question: string) => boolean): void;
    markExported(): void;
    showMessage(type: string, text: string): void;
    dismissMessage(): void;
    /** Why the list may not be exported now ("No hay filas para exportar.", rows without a plate); empty when it may. */
    exportRefusal(): string;
    /** The system CSV as UTF-8 bytes without a byte-order mark. */
    systemCsvBytes(): Uint8Array<ArrayBuffer>;
    exportFileName(): string;
    /** Starts writing the recovery copy of the list as it is now. */
    beginRecoveryCopy(savedAtMilliseconds: number): void;
    /**
     * Writes rows of the copy until the piece holds `byteBudget` bytes; the number of rows still to write
     * (0: whole), or -1 when the rows changed since the copy began (it never becomes whole).
     */
    writeRecoveryRows(byteBudget: number): number;
    /** The bytes written since the last piece, valid only until the next call into the core. */
    recoveryPiece(): Uint8Array;
    /** Reads and keeps a recovery copy; its time (ms since 1970), or -1 when damaged. */
    offerRecoveryCopy(bytesAddress: number, byteCount: number): number;
    /** The offer of the kept copy at `nowMilliseconds`: its file, its rows and when it was made; empty without one. */
    recoveryOfferText(nowMilliseconds: number): string;
    /** The kept copy becomes the list, as unexported changes; the number of rows. */
    restoreRecoveryCopy(): number;
    delete(): void;
  }

  /** A status as stored and exported (`value`) and as shown (`label`). */
  export interface StatusOption {
    value: string;
    label: string;
  }

  /** What a field holds, which decides how its column shows and edits it. */
  export type PlateFieldKind = 'text' | 'dateTime' | 'status';

  /** A field of the record as the table shows it: one column each, in record order. */
  export interface PlateFieldColumn {
    name: PlateFieldName;
    /** The column's title. */
    title: string;
    kind: PlateFieldKind;
  }

  /** The sentences the page shares with lpr-convert. */
  export interface CoreTexts {
    noPlatesInFileText(): string;
    missingPlatesText(count: number): string;
    savedText(count: number, fileName: string): string;
    comparedSavedText(
      count: number,
      fileName: string,
      added: number,
      removed: number,
      changed: number,
      systemName: string,
    ): string;
    removalQuestionText(count: number): string;
    statusOptions(): StatusOption[];
  }

  export interface LprCore extends CoreTexts {
    PageState: new () => PageState;
    upperCase(text: string): string;
    /**
     * A start (`end` false) or end text read by the import's date rule: its
     * stored text ("YYYY-MM-DD HH:MM:SS"), "" when empty or "-", null when it is no date.
     */
    readDateText(text: string, end: boolean): string | null;
    /** The table's columns, from the core's one table of the record's fields. */
    plateFields(): PlateFieldColumn[];
    HEAPU8: Uint8Array;
    _malloc(size: number): number;
    _free(address: number): void;
  }

  export default function createLprCore(options?: {
    locateFile?: (path: string, prefix: string) => string;
    /** Takes the glue's error lines (a failed streaming compile, an abort's reason). */
    printErr?: (line: string) => void;
    wasmBinary?: ArrayBuffer | Uint8Array;
  }): Promise<LprCore>;
}
