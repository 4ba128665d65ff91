// File names from paths, whatever the platform's separator.

/** The part of a path after its last "/" or "\"; the path itself without either. */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut < 0 ? path : path.slice(cut + 1);
}

/** The folder part of a path with its last separator ("C:\\Datos\\"); "" for a bare name. */
export function folderOf(path: string): string {
  return path.slice(0, path.length - baseName(path).length);
}
