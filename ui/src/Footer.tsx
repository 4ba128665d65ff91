// The footer: what an empty date means, and the keyboard shortcuts.
export function Footer() {
  return (
    <footer class="footer">
      <span>
        Quorel · LPR · fechas vacías = <code>-</code>
      </span>
      <span>Ctrl/⌘+O importar · Ctrl/⌘+N añadir · Ctrl/⌘+S exportar</span>
    </footer>
  );
}
