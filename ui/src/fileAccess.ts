// How the page reaches files, chosen once at start: inside the desktop host
// through its open and save dialogs and its file commands, in a browser
// through the file chooser and a download. The flows see only FileAccess.
import { type HostBridge, hostBridge } from './host';
import { baseName, folderOf } from './paths';

export interface PickedFile {
  name: string;
  buffer: Uint8Array;
}

/** What a file is picked for: a template to import, or the system's CSV to compare the list with. */
export type PickPurpose = 'template' | 'system';

export interface FileAccess {
  /**
   * One file chosen by the user, read whole; nothing when cancelled. The save dialog starts in the folder of
   * the last template picked.
   */
  pickFile(purpose?: PickPurpose): Promise<PickedFile | null>;
  /** Hands bytes over under a proposed name; the name they were saved under, or null when the user cancelled. */
  saveBytes(bytes: Uint8Array<ArrayBuffer>, defaultName: string): Promise<string | null>;
  /** The file the program was started with ("Abrir con"), read whole, once; nothing without one. */
  takeStartFile(): Promise<PickedFile | null>;
}

const openDialogFilters = [
  { name: 'Hojas de cálculo o CSV', extensions: ['xlsx', 'xls', 'ods', 'csv'] },
  { name: 'Hojas de cálculo', extensions: ['xlsx', 'xls', 'ods'] },
  { name: 'CSV', extensions: ['csv'] },
];

/** The browser's file chooser for one file; nothing when cancelled. */
export function pickFileInBrowser(): Promise<PickedFile | null> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.xlsx,.xls,.ods,.csv';
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (!file) {
        resolve(null);
        return;
      }
      file.arrayBuffer().then((content) => resolve({ name: file.name, buffer: new Uint8Array(content) }), reject);
    });
    input.addEventListener('cancel', () => resolve(null));
    input.click();
  });
}

/** A download of the bytes as they are; the browser decides where it goes. */
function downloadBytes(bytes: Uint8Array<ArrayBuffer>, defaultName: string): void {
  const blob = new Blob([bytes], { type: 'text/csv;charset=utf-8' });
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = defaultName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(address), 0);
}

export const browserFileAccess: FileAccess = {
  pickFile: pickFileInBrowser,
  async saveBytes(bytes, defaultName) {
    downloadBytes(bytes, defaultName);
    return defaultName;
  },
  async takeStartFile() {
    return null;
  },
};

/** The host's byte sequence as a byte buffer, copied only when it is not one already. */
function asBytes(value: ArrayLike<number>): Uint8Array {
  return value instanceof Uint8Array ? value : Uint8Array.from(value);
}

/** The prefix of the host's text for a save it could not make; its reason follows. */
const hostSaveFailurePrefix = 'No se pudo guardar el archivo: ';

/**
 * The banner's text for a failed save_file_as: "No se pudo guardar el CSV: "
 * and the host's reason (already in Spanish for the common causes), ending
 * in a full stop; the plain "No se pudo guardar el CSV." when it gave none.
 */
export function saveFailureMessage(failure: unknown): string {
  const text = typeof failure === 'string' ? failure : '';
  const reason = text.startsWith(hostSaveFailurePrefix) ? text.slice(hostSaveFailurePrefix.length).trim() : '';
  if (reason === '') return 'No se pudo guardar el CSV.';
  return `No se pudo guardar el CSV: ${reason}${reason.endsWith('.') ? '' : '.'}`;
}

export function hostFileAccess(host: HostBridge): FileAccess {
  const invoke = <T>(command: string, args: Record<string, unknown>) => host.invoke(command, args) as Promise<T>;
  // The folder of the file opened last: the save dialog starts there.
  let openedFolder = '';
  const readPicked = async (path: string, purpose: PickPurpose = 'template'): Promise<PickedFile> => {
    const bytes = await invoke<ArrayLike<number>>('read_file_bytes', { path });
    if (purpose === 'template') openedFolder = folderOf(path);
    return { name: baseName(path), buffer: asBytes(bytes) };
  };
  return {
    async pickFile(purpose = 'template') {
      const chosen = await invoke<string | string[] | null>('dialog_open', {
        title: purpose === 'system' ? 'Comparar con el CSV del sistema' : 'Abrir plantilla LPR',
        multiple: false,
        filters: openDialogFilters,
      });
      if (chosen === null || chosen === undefined) return null;
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (typeof path !== 'string') return null;
      return readPicked(path, purpose);
    },
    async takeStartFile() {
      // A host that keeps no start file has nothing to open.
      const path = await invoke<string | null>('take_start_file', {}).catch(() => null);
      return typeof path === 'string' && path !== '' ? readPicked(path) : null;
    },
    async saveBytes(bytes, defaultName) {
      // The host asks for the file and saves the bytes there itself: the
      // chosen path stays in the host, the page learns the file's name.
      let savedAs: unknown;
      try {
        savedAs = await host.invoke(
          'save_file_as',
          {
            title: 'Guardar CSV LPR',
            defaultPath: openedFolder + defaultName,
            filters: [{ name: 'CSV', extensions: ['csv'] }],
          },
          bytes,
        );
      } catch (failure) {
        throw new Error(saveFailureMessage(failure));
      }
      return typeof savedAs === 'string' && savedAs !== '' ? savedAs : null;
    },
  };
}

/** The host's file access when the page runs inside the desktop host, else the browser's. */
export function chooseFileAccess(): FileAccess {
  const host = hostBridge();
  return host ? hostFileAccess(host) : browserFileAccess;
}
