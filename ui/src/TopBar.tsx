// The dark header: the logo and title, "Añadir desde archivo", and the
// three file buttons.
export interface TopBarProps {
  onNewList: () => void;
  onImport: () => void;
  onAppend: () => void;
  onExport: () => void;
  /** "Comparar con el sistema…". */
  onCompare?: () => void;
}

export function TopBar({ onNewList, onImport, onAppend, onExport, onCompare }: TopBarProps) {
  return (
    <header class="topbar">
      <div class="brand">
        <img class="brand-logo" src="/logo.png" alt="Quorel" />
        <div class="brand-copy">
          <h1>LPR</h1>
          <p>Control de matrículas</p>
        </div>
      </div>
      <div class="topbar-buttons">
        <button
          type="button"
          class="ghost topbar-append"
          title="Añade las filas de otro archivo al final de la lista (o suelta el archivo con Mayús pulsada)"
          onClick={onAppend}
        >
          Añadir desde archivo
        </button>
        <div class="topbar-actions">
          <button type="button" class="ghost" onClick={onNewList}>
            Nueva lista
          </button>
          <button type="button" class="ghost" title="Ctrl/⌘+O" onClick={onImport}>
            Importar
          </button>
          {onCompare && (
            <button
              type="button"
              class="ghost"
              title="Compara la lista con el CSV que hoy tiene el sistema"
              onClick={onCompare}
            >
              Comparar con el sistema…
            </button>
          )}
          <button type="button" class="primary" title="Ctrl/⌘+S" onClick={onExport}>
            Exportar CSV
          </button>
        </div>
      </div>
    </header>
  );
}
