// The toolbar: the search field, the row buttons and the counters.
import type { PlateList } from './plateList';
import { activeCountText, rowCountText } from './texts';

export interface ToolbarProps {
  list: PlateList;
}

export function Toolbar({ list }: ToolbarProps) {
  const state = list.state;
  const hasSelection = state.selectedCount() > 0;
  const fileName = state.fileName();
  return (
    <div class="toolbar">
      <input
        type="text"
        class="search"
        value={state.search()}
        placeholder="Buscar matrícula, tarjeta o propietario…"
        onInput={(event) => list.setSearch(event.currentTarget.value)}
      />
      <button type="button" onClick={() => list.addRow()}>
        Añadir fila
      </button>
      <button type="button" disabled={!hasSelection} onClick={() => list.duplicateFirstSelected()}>
        Duplicar
      </button>
      <button type="button" class="danger" disabled={!hasSelection} onClick={() => list.deleteSelected()}>
        Borrar seleccionadas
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
