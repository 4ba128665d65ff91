// The actions that touch files — open, drop, export — with their shortcuts,
// the leave guard and every message they put in the banner. Files are
// reached only through the FileAccess chosen at start.
import type { FileAccess } from './fileAccess';
import type { PageState, PlateList } from './plateList';

/** The failure's own message when it is an Error, else the action's fallback. */
function failureText(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message !== '' ? failure.message : fallback;
}

/** Reads a file into the list; runs in one piece, once the core has loaded. */
export function importFile(list: PlateList, name: string, buffer: Uint8Array): void {
  list.whenReady(() => {
    try {
      if (list.loadFile(name, buffer) === 0) list.showMessage('error', list.texts().noPlatesInFileText());
    } catch (failure) {
      list.showMessage('error', failureText(failure, 'No se pudo leer el archivo.'));
    }
  });
}

/** Open: pick a file, then import it; a cancelled pick changes nothing. */
export async function openTemplate(list: PlateList, files: FileAccess): Promise<void> {
  let picked;
  try {
    picked = await files.pickFile();
  } catch (failure) {
    list.showMessage('error', failureText(failure, 'No se pudo abrir el archivo.'));
    return;
  }
  if (picked) importFile(list, picked.name, picked.buffer);
}

/** Exports the list once the core has loaded (an export asked before waits for it). */
export function exportCsv(list: PlateList, files: FileAccess): void {
  list.whenReady((state) => void saveList(list, state, files));
}

/** Export: refuse an empty list or rows without a plate, build the CSV, save it, mark the list exported. */
async function saveList(list: PlateList, state: PageState, files: FileAccess): Promise<void> {
  const texts = list.texts();
  const rowCount = state.rowCount();
  if (rowCount === 0) {
    list.showMessage('error', 'No hay filas para exportar.');
    return;
  }
  const missing = state.missingCount();
  if (missing > 0) {
    list.showMessage('error', texts.missingPlatesText(missing));
    return;
  }
  try {
    const text = state.systemCsv();
    const saved = await files.saveText(text, state.exportFileName());
    if (!saved) return;
    list.markExported();
    list.showMessage('ok', texts.savedText(rowCount));
  } catch (failure) {
    list.showMessage('error', failureText(failure, 'No se pudo guardar el CSV.'));
  }
}

/** Ctrl or ⌘ with S, O or N, anywhere in the window. */
export function handleShortcut(list: PlateList, files: FileAccess, event: KeyboardEvent): void {
  if (!event.ctrlKey && !event.metaKey) return;
  // Some synthetic key events (form autofill) carry no key at all.
  const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
  if (key === 's') {
    event.preventDefault();
    exportCsv(list, files);
  } else if (key === 'o') {
    event.preventDefault();
    void openTemplate(list, files);
  } else if (key === 'n' && !event.shiftKey) {
    event.preventDefault();
    list.addRow();
  }
}

export function handleDragOver(list: PlateList, event: DragEvent): void {
  event.preventDefault();
  list.setDragging(true);
}

export function handleDragLeave(list: PlateList): void {
  list.setDragging(false);
}

/** Imports the first dropped file, whatever its extension. */
export async function handleDrop(list: PlateList, event: DragEvent): Promise<void> {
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
  importFile(list, file.name, new Uint8Array(content));
}

/** Asks the web view to confirm leaving while there are unexported changes. */
export function handleBeforeUnload(list: PlateList, event: BeforeUnloadEvent): void {
  if (!list.state.dirty()) return;
  event.preventDefault();
  event.returnValue = '';
}
