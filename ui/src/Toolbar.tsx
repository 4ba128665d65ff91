// The toolbar: the search field, the row buttons, undo and redo, the
// changes to every selected row, the problem-rows filter and the counters.
import type { PlateList } from './plateList';
import { activeCountText, rowCountText, selectedCountText } from './texts';

export interface ToolbarProps {
  list: PlateList;
  onDates: () => void;
  onAddRow: () => void;
  onDuplicate: () => void;
  onDeleteSelected: () => void;
}

export function Toolbar({ list, onDates, onAddRow, onDuplicate, onDeleteSelected }: ToolbarProps) {
  const state = list.state;
  const selectedCount = state.selectedCount();
  const hasSelection = selectedCount > 0;
  const fileName = state.fileName();
  const onlyWithIssues = state.onlyWithIssues();
  const issueRows = state.issueRowCount();
  const setStatus = (index: number) => list.setSelectedStatus(list.statusOptions()[index].value);
  return (
    <div class="toolbar">
      <input
        type="text"
        class="search"
        value={state.search()}
        aria-label="Buscar"
        placeholder="Buscar matrícula, tarjeta o propietario…"
        onInput={(event) => list.setSearch(event.currentTarget.value)}
      />
      <button type="button" title="Ctrl/⌘+N" onClick={onAddRow}>
        Añadir fila
      </button>
      <button type="button" disabled={!hasSelection} onClick={onDuplicate}>
        Duplicar
      </button>
      <button type="button" class="danger" disabled={!hasSelection} onClick={onDeleteSelected}>
        Borrar seleccionadas
      </button>
      {hasSelection && (
        <span class="selection-count">{selectedCountText(selectedCount, state.hiddenSelectedCount())}</span>
      )}
      <span class="toolbar-group">
        <button type="button" disabled={!state.canUndo()} title="Deshacer (Ctrl/⌘+Z)" onClick={() => list.undo()}>
          Deshacer
        </button>
        <button
          type="button"
          disabled={!state.canRedo()}
          title="Rehacer (Ctrl/⌘+Y o Ctrl/⌘+Mayús+Z)"
          onClick={() => list.redo()}
        >
          Rehacer
        </button>
      </span>
      <span class="toolbar-group">
        <button
          type="button"
          disabled={!hasSelection}
          title="Marcar activas las filas seleccionadas"
          onClick={() => setStatus(0)}
        >
          Activar
        </button>
        <button
          type="button"
          disabled={!hasSelection}
          title="Marcar inactivas las filas seleccionadas"
          onClick={() => setStatus(1)}
        >
          Desactivar
        </button>
        <button
          type="button"
          disabled={!hasSelection}
          title="Cambiar el inicio o el fin de las filas seleccionadas"
          onClick={onDates}
        >
          Fechas…
        </button>
      </span>
      <button
        type="button"
        class={onlyWithIssues ? 'toggle is-on' : 'toggle'}
        aria-pressed={onlyWithIssues ? 'true' : 'false'}
        title="Mostrar solo las filas con avisos (F8 siguiente aviso, Mayús+F8 anterior)"
        onClick={() => list.setOnlyWithIssues(!onlyWithIssues)}
      >
        Solo con avisos <span class="issue-count">{issueRows}</span>
      </button>
      <div class="stats">
        <span>{rowCountText(state.rowCount())}</span>
        <span>{activeCountText(state.activeCount())}</span>
        {fileName !== null && <span class="file-name">{fileName}</span>}
        {state.dirty() && <span class="pill warn">Sin exportar</span>}
      </div>
    </div>
  );
}
