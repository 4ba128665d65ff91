// The actions that touch files — open, add from a file, drop, export — with
// the keyboard shortcuts, the clipboard, the leave guard and every message
// they put in the banner. Files are reached only through the FileAccess
// chosen at start.
import type { FileAccess, PickedFile } from './fileAccess';
import type { MessageType, PageState, PlateList, ReadChoice } from './plateList';

/** The failure's own message when it is an Error, else the action's fallback. */
function failureText(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message !== '' ? failure.message : fallback;
}

/** Whether a file's rows replace the list (an import) or follow its last row. */
export type ImportMode = 'replace' | 'append';

/** The modal yes/no question of the page (a native box inside the host). */
export type Confirm = (question: string) => boolean;

/** The question asked before a file replaces a list with unexported changes. */
export const replaceListQuestion = (name: string) =>
  `Hay cambios sin exportar. ¿Reemplazar la lista por la de ${name}?`;

/**
 * Reads a file into the list; runs in one piece, once the core has loaded.
 * A file that would replace a list with unexported changes asks first. The
 * start file (`atStart`) also waits through a failed load for "Reintentar".
 */
export function importFile(
  list: PlateList,
  name: string,
  buffer: Uint8Array,
  mode: ImportMode = 'replace',
  confirm?: Confirm,
  atStart = false,
): void {
  const whenCore = atStart ? list.whenLoaded.bind(list) : list.whenReady.bind(list);
  whenCore((state) => {
    if (mode === 'replace' && state.dirty() && confirm && !confirm(replaceListQuestion(name))) return;
    readFile(list, name, buffer, mode === 'append');
  });
}

/**
 * Reads a file into the list, as recognition finds it or as the user chose.
 * A file without plates says what was read and looked for, and opens the
 * report, where the sheet or the columns can be chosen.
 */
function readFile(list: PlateList, name: string, buffer: Uint8Array, append: boolean, choice?: ReadChoice): void {
  try {
    if (list.loadFile(name, buffer, append, choice) === 0) {
      list.showMessage('error', list.noPlatesFoundText());
      list.setReportOpen(true);
    }
    // A CSV file read in another encoding or separator says so beside the result.
    const note = list.readingNote();
    if (note !== '') {
      const shown = list.state.messageText();
      const joined = shown.endsWith('.') ? `${shown} ${note}` : `${shown}. ${note}`;
      list.showMessage(list.state.messageType() as MessageType, joined);
    }
    list.importSummary = list.state.messageText();
  } catch (failure) {
    list.showMessage('error', failureText(failure, 'No se pudo leer el archivo.'));
  }
}

/**
 * The report's "Leer de nuevo": the last file imported, read again with the
 * chosen sheet and columns in place of the list it gave (one step, undone
 * like any other). Unexported changes are replaced only once the user agrees.
 */
export function readAgain(list: PlateList, choice: ReadChoice, confirm?: Confirm): void {
  list.whenReady((state) => {
    const imported = list.imported;
    if (!imported) return;
    if (state.dirty() && confirm && !confirm(replaceListQuestion(imported.name))) return;
    readFile(list, imported.name, imported.bytes, imported.append, choice);
  });
}

/** Open: pick a file, then import it (or append its rows); a cancelled pick changes nothing. */
export function openTemplate(
  list: PlateList,
  files: FileAccess,
  mode: ImportMode = 'replace',
  confirm?: Confirm,
): Promise<void> {
  return importPicked(list, () => files.pickFile(), mode, confirm);
}

/** At start: the file the program was started with ("Abrir con"), imported as an opened one. */
export function openStartFile(list: PlateList, files: FileAccess): Promise<void> {
  return importPicked(list, () => files.takeStartFile(), 'replace', undefined, true);
}

/** Imports what `pick` gives; a failure to get it shows the open's message. */
async function importPicked(
  list: PlateList,
  pick: () => Promise<PickedFile | null>,
  mode: ImportMode,
  confirm?: Confirm,
  atStart = false,
): Promise<void> {
  let picked;
  try {
    picked = await pick();
  } catch (failure) {
    list.showMessage('error', failureText(failure, 'No se pudo abrir el archivo.'));
    return;
  }
  if (picked) importFile(list, picked.name, picked.buffer, mode, confirm, atStart);
}

/** Asked before an export removes many of the system's plates; true to export all the same. */
export type AskBeforeRemovals = (question: string) => Promise<boolean>;

/**
 * Exports the list once the core has loaded (an export asked before waits
 * for it); true once the file was saved. While a comparison with the system
 * stands, an export that would remove many of the system's plates asks
 * first; without anyone to ask, it does not export.
 */
export function exportCsv(list: PlateList, files: FileAccess, askBeforeRemovals?: AskBeforeRemovals): Promise<boolean> {
  return new Promise((done) =>
    list.whenReady((state) => void saveList(list, state, files, askBeforeRemovals).then(done)),
  );
}

/**
 * "Exportar y salir" of the desktop window's close question: the export as
 * the button gives it, the question before many removals included; the
 * window may go only when it is true (saved, and nothing changed meanwhile).
 */
export async function exportBeforeLeaving(
  list: PlateList,
  files: FileAccess,
  askBeforeRemovals?: AskBeforeRemovals,
): Promise<boolean> {
  if (list.loading) return false;
  const saved = await exportCsv(list, files, askBeforeRemovals);
  return saved && !list.state.dirty();
}

/**
 * Export: refuse an empty list or rows without a plate, ask before removing
 * many of the system's plates, build the CSV, save it, mark the list exported.
 */
async function saveList(
  list: PlateList,
  state: PageState,
  files: FileAccess,
  askBeforeRemovals?: AskBeforeRemovals,
): Promise<boolean> {
  const texts = list.texts();
  const refusal = state.exportRefusal();
  if (refusal !== '') {
    list.showMessage('error', refusal);
    return false;
  }
  list.refreshComparison();
  const comparison = list.comparison();
  if (
    comparison?.removalsNeedQuestion &&
    !((await askBeforeRemovals?.(texts.removalQuestionText(comparison.removed))) ?? false)
  ) {
    return false;
  }
  const rowCount = state.rowCount();
  try {
    const csv = state.systemCsvBytes();
    const savedAs = await files.saveBytes(csv, state.exportFileName());
    if (savedAs === null) return false;
    list.markExported();
    list.showMessage(
      'ok',
      comparison
        ? texts.comparedSavedText(
            rowCount,
            savedAs,
            comparison.added,
            comparison.removed,
            comparison.changed,
            comparison.systemName,
          )
        : texts.savedText(rowCount, savedAs),
    );
    return true;
  } catch (failure) {
    list.showMessage('error', failureText(failure, 'No se pudo guardar el CSV.'));
    return false;
  }
}

/** True where the browser's own editing (and its own undo) belongs: text and date fields. */
export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  if (element instanceof HTMLTextAreaElement || (element as HTMLElement).isContentEditable) return true;
  if (!(element instanceof HTMLInputElement)) return false;
  return !['checkbox', 'radio', 'button', 'submit', 'reset', 'file', 'image', 'range', 'color'].includes(element.type);
}

/** What the shortcuts need beyond the list and the files: the screen's own actions. */
export interface ShortcutTargets {
  /** F8: the next row with a message (Shift: the one before), its faulty field focused. */
  goToIssue(backwards: boolean): void;
  /** Ctrl+N: a new row, brought into view with its plate field focused. */
  addRow(): void;
  /** Supr: the selected rows deleted, as "Borrar seleccionadas" does (asking for hidden ones). */
  deleteSelected(): void;
  confirm: Confirm;
  /** Ctrl+S while a comparison stands: the export's question before removing many plates. */
  askBeforeRemovals?: AskBeforeRemovals;
}

/** Keys of the list itself, not of a field, an open dialog or a calendar: they act on the rows. */
function onTheList(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : null;
  return !isTextField(element) && !element?.closest('dialog, .calendar');
}

/**
 * Ctrl or ⌘ with S, O or N anywhere in the window; with Z, Y (or Shift+Z)
 * outside text fields, whose own undo runs inside them; F8 anywhere; Supr
 * (delete the selected rows) and Ctrl or ⌘ with A (select every shown row)
 * outside text fields and dialogs.
 */
export function handleShortcut(
  list: PlateList,
  files: FileAccess,
  event: KeyboardEvent,
  targets?: ShortcutTargets,
): void {
  // Some synthetic key events (form autofill) carry no key at all.
  const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
  if (key === 'f8' && !event.ctrlKey && !event.metaKey && !event.altKey) {
    event.preventDefault();
    targets?.goToIssue(event.shiftKey);
    return;
  }
  if (key === 'delete' && !event.ctrlKey && !event.metaKey && !event.altKey && !event.shiftKey) {
    if (!onTheList(event.target) || list.state.selectedCount() === 0) return;
    event.preventDefault();
    if (targets) targets.deleteSelected();
    else list.deleteSelected();
    return;
  }
  if (!event.ctrlKey && !event.metaKey) return;
  if (key === 'a' && !event.shiftKey && !event.altKey && onTheList(event.target)) {
    event.preventDefault();
    list.toggleAll(true);
    return;
  }
  if ((key === 'z' || key === 'y') && !isTextField(event.target as Element | null)) {
    event.preventDefault();
    if (key === 'y' || event.shiftKey) list.redo();
    else list.undo();
    return;
  }
  if (key === 's') {
    event.preventDefault();
    void exportCsv(list, files, targets?.askBeforeRemovals);
  } else if (key === 'o') {
    event.preventDefault();
    void openTemplate(list, files, 'replace', targets?.confirm);
  } else if (key === 'n' && !event.shiftKey) {
    event.preventDefault();
    if (targets) targets.addRow();
    else list.addRow();
  }
}

export function handleDragOver(list: PlateList, event: DragEvent): void {
  event.preventDefault();
  list.setDragging(true);
}

export function handleDragLeave(list: PlateList): void {
  list.setDragging(false);
}

/** Imports the first dropped file, whatever its extension; with Shift held its rows are appended. */
export async function handleDrop(list: PlateList, event: DragEvent, confirm?: Confirm): Promise<void> {
  const mode: ImportMode = event.shiftKey ? 'append' : 'replace';
  event.preventDefault();
  list.setDragging(false);
  const file = event.dataTransfer?.files?.[0];
  if (!file) return;
  let content: ArrayBuffer;
  try {
    content = await file.arrayBuffer();
  } catch {
    list.showMessage('error', 'No se pudo abrir el archivo.');
    return;
  }
  importFile(list, file.name, new Uint8Array(content), mode, confirm);
}

/** Rows go to the clipboard only when the focus is not in a text field and no page text is selected. */
function rowsOwnClipboard(): boolean {
  if (isTextField(document.activeElement)) return false;
  const selection = document.getSelection();
  return !selection || selection.isCollapsed;
}

/**
 * Before copy, cut or paste outside text fields: cancelling these events is
 * how a page tells WebKit that it handles the command itself, which makes
 * the keys fire the copy, cut and paste events where nothing is editable.
 */
export function handleBeforeClipboard(list: PlateList, event: Event): void {
  if (!rowsOwnClipboard()) return;
  if (event.type !== 'beforepaste' && list.state.selectedCount() === 0) return;
  event.preventDefault();
}

/** Copy (and cut): the selected rows as tab-separated text with a header row. */
export function handleCopy(list: PlateList, event: ClipboardEvent, cut: boolean): void {
  if (!event.clipboardData || !rowsOwnClipboard()) return;
  const text = list.copySelected(cut);
  if (text === '') return;
  event.preventDefault();
  event.clipboardData.setData('text/plain', text);
}

/** Paste: plate rows in tab-separated or CSV text, appended after the last row; `done` learns how many. */
export function handlePaste(list: PlateList, event: ClipboardEvent, done?: (appended: number) => void): void {
  if (!event.clipboardData || isTextField(document.activeElement)) return;
  const text = event.clipboardData.getData('text/plain');
  event.preventDefault();
  list.paste(text, done);
}

/** Asks the web view to confirm leaving while there are unexported changes. */
export function handleBeforeUnload(list: PlateList, event: BeforeUnloadEvent): void {
  if (!list.state.dirty()) return;
  event.preventDefault();
  event.returnValue = '';
}
