// The dark header: the logo and title, and the three file buttons.
export interface TopBarProps {
  onNewList: () => void;
  onImport: () => void;
  onExport: () => void;
}

export function TopBar({ onNewList, onImport, onExport }: TopBarProps) {
  return (
    <header class="topbar">
      <div class="brand">
        <img class="brand-logo" src="/logo.png" alt="Quorel" />
        <div class="brand-copy">
          <h1>LPR</h1>
          <p>Control de matrículas</p>
        </div>
      </div>
      <div class="topbar-actions">
        <button type="button" class="ghost" onClick={onNewList}>
          Nueva lista
        </button>
        <button type="button" class="ghost" onClick={onImport}>
          Importar
        </button>
        <button type="button" class="primary" onClick={onExport}>
          Exportar CSV
        </button>
      </div>
    </header>
  );
}
