// The footer: what an empty date means, the file shortcuts, and under them
// the editing shortcuts.
const editingKeys =
  'Ctrl/⌘+Z deshacer · Ctrl/⌘+Y rehacer · Ctrl/⌘+C copiar · Ctrl/⌘+X cortar · Ctrl/⌘+V pegar filas · ' +
  'Supr borrar filas · Ctrl/⌘+A seleccionar todas · F8 siguiente aviso · Mayús al soltar un archivo: añadir sus filas';

export function Footer() {
  return (
    <footer class="footer">
      <span>
        Quorel · LPR · fechas vacías = <code>-</code>
      </span>
      <span>Ctrl/⌘+O importar · Ctrl/⌘+N añadir · Ctrl/⌘+S exportar</span>
      <div class="footer-keys" title={editingKeys}>
        {editingKeys}
      </div>
    </footer>
  );
}
