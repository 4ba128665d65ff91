// The toolbar: the search field, the row buttons, undo and redo, the
// changes to every selected row, the problem-rows filter and the counters.
import type { PlateList } from './plateList';
import { activeCountText, rowCountText } from './texts';

export interface ToolbarProps {
  list: PlateList;
  onDates: () => void;
}

export function Toolbar({ list, onDates }: ToolbarProps) {
  const state = list.state;
  const hasSelection = state.selectedCount() > 0;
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
        placeholder="Buscar matrícula, tarjeta o propietario…"
        onInput={(event) => list.setSearch(event.currentTarget.value)}
      />
      <button type="button" title="Ctrl/⌘+N" onClick={() => list.addRow()}>
        Añadir fila
      </button>
      <button type="button" disabled={!hasSelection} onClick={() => list.duplicateFirstSelected()}>
        Duplicar
      </button>
      <button type="button" class="danger" disabled={!hasSelection} onClick={() => list.deleteSelected()}>
        Borrar seleccionadas
      </button>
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
