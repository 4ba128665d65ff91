// The actions that touch files — open, drop, export — with their shortcuts,
// the leave guard and every message they put in the banner.
import { invokeHost, isHosted } from './host';
import { baseName } from './paths';
import type { PageState, PlateList } from './plateList';
import { missingPlatesText, savedText } from './texts';

export interface PickedFile {
  name: string;
  buffer: Uint8Array;
}

const openDialogFilters = [
  { name: 'Excel o CSV', extensions: ['xlsx', 'xls', 'csv'] },
  { name: 'Excel', extensions: ['xlsx', 'xls'] },
  { name: 'CSV', extensions: ['csv'] },
];

/** The failure's own message when it is an Error, else the action's fallback. */
function failureText(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message !== '' ? failure.message : fallback;
}

/** The browser's file chooser for one file; nothing when cancelled. */
export function pickFileInBrowser(): Promise<PickedFile | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.xlsx,.xls,.csv';
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) {
        resolve(null);
        return;
      }
      file.arrayBuffer().then(
        (content) => resolve({ name: file.name, buffer: new Uint8Array(content) }),
        reject,
      );
    });
    input.addEventListener('cancel', () => resolve(null));
    input.click();
  });
}

/** A file from the host's open dialog, or from the browser's chooser. */
export async function pickTemplate(): Promise<PickedFile | null> {
  if (!isHosted()) return pickFileInBrowser();
  const chosen = await invokeHost<string | string[] | null>('dialog_open', {
    title: 'Abrir plantilla LPR',
    multiple: false,
    filters: openDialogFilters,
  });
  if (chosen === null || chosen === undefined) return null;
  const path = Array.isArray(chosen) ? chosen[0] : chosen;
  if (typeof path !== 'string') return null;
  const bytes = await invokeHost<ArrayLike<number>>('read_file_bytes', { path });
  return { name: baseName(path), buffer: Uint8Array.from(bytes) };
}

/** Reads a file into the list; runs in one piece, once the core has loaded. */
export function importFile(list: PlateList, name: string, buffer: Uint8Array): void {
  list.whenReady(() => {
    try {
      if (list.loadFile(name, buffer) === 0) {
        list.showMessage('error', 'No se han encontrado matrículas en el archivo.');
      }
    } catch (failure) {
      list.showMessage('error', failureText(failure, 'No se pudo leer el archivo.'));
    }
  });
}

export async function openTemplate(list: PlateList): Promise<void> {
  let picked: PickedFile | null;
  try {
    picked = await pickTemplate();
  } catch (failure) {
    list.showMessage('error', failureText(failure, 'No se pudo abrir el archivo.'));
    return;
  }
  if (picked) importFile(list, picked.name, picked.buffer);
}

/** Hands the CSV over: a download in a browser, the save dialog in the host. */
export async function saveCsv(text: string, defaultName: string): Promise<boolean> {
  if (!isHosted()) {
    const blob = new Blob([text], { type: 'text/csv;charset=utf-8' });
    const address = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = address;
    link.download = defaultName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(address), 0);
    return true;
  }
  const path = await invokeHost<string | null>('dialog_save', {
    title: 'Guardar CSV LPR',
    defaultPath: defaultName,
    filters: [{ name: 'CSV', extensions: ['csv'] }],
  });
  if (path === null || path === undefined || path === '') return false;
  await invokeHost('write_file_text', { path, contents: text });
  return true;
}

/** Exports the list once the core has loaded (an export asked before waits for it). */
export function exportCsv(list: PlateList): void {
  list.whenReady((state) => void saveList(list, state));
}

async function saveList(list: PlateList, state: PageState): Promise<void> {
  const rowCount = state.rowCount();
  if (rowCount === 0) {
    list.showMessage('error', 'No hay filas para exportar.');
    return;
  }
  const missing = state.missingCount();
  if (missing > 0) {
    list.showMessage('error', missingPlatesText(missing));
    return;
  }
  try {
    const text = state.systemCsv();
    const saved = await saveCsv(text, state.exportFileName());
    if (!saved) return;
    list.markExported();
    list.showMessage('ok', savedText(rowCount));
  } catch (failure) {
    list.showMessage('error', failureText(failure, 'No se pudo guardar el CSV.'));
  }
}

/** Ctrl or ⌘ with S, O or N, anywhere in the window. */
export function handleShortcut(list: PlateList, event: KeyboardEvent): void {
  if (!event.ctrlKey && !event.metaKey) return;
  // Some synthetic key events (form autofill) carry no key at all.
  const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
  if (key === 's') {
    event.preventDefault();
    exportCsv(list);
  } else if (key === 'o') {
    event.preventDefault();
    void openTemplate(list);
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
