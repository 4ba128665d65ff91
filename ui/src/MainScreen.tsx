// The one screen: header with the file buttons, toolbar with the search and
// the row buttons and counters, the message banner, the content area (an
// empty state or the plate table) and the footer. Everything it shows is read
// from the plate list, and its buttons call the list's operations and the
// file actions. It is drawn at once, over the empty list, while the core
// loads; the screen is marked busy until then.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { Banner } from './Banner';
import { EmptyState } from './EmptyState';
import {
  exportCsv,
  handleBeforeUnload,
  handleDragLeave,
  handleDragOver,
  handleDrop,
  handleShortcut,
  openTemplate,
} from './flows';
import { NoMatchState } from './NoMatchState';
import type { PlateList } from './plateList';
import { PlateTable } from './PlateTable';
import type { RowActions } from './PlateTableRow';
import { activeCountText, rowCountText } from './texts';

export interface MainScreenProps {
  list: PlateList;
  /** The modal yes/no question that "Nueva lista" asks while there are unexported changes. */
  confirm: (question: string) => boolean;
}

export function MainScreen({ list, confirm }: MainScreenProps) {
  const [, setVersion] = useState(list.version);
  useEffect(() => {
    const unsubscribe = list.subscribe(() => setVersion(list.version));
    // The core may have arrived between the drawing and this subscription.
    setVersion(list.version);
    return unsubscribe;
  }, [list]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => handleShortcut(list, event);
    const onBeforeUnload = (event: BeforeUnloadEvent) => handleBeforeUnload(list, event);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('beforeunload', onBeforeUnload);
    };
  }, [list]);

  const actions = useMemo<RowActions>(
    () => ({
      onChange: (id, changes) => list.updateRow(id, changes),
      onToggle: (id) => list.toggleRow(id),
      onDuplicate: (id) => list.duplicateRow(id),
      onDelete: (id) => list.deleteRow(id),
      upperCase: (text) => list.upperCase(text),
    }),
    [list],
  );

  const state = list.state;
  const rowCount = state.rowCount();
  const fileName = state.fileName();
  const messageType = state.messageType();
  const hasSelection = state.selectedCount() > 0;
  const open = () => void openTemplate(list);

  let content;
  if (rowCount === 0) {
    content = <EmptyState onChooseFile={open} />;
  } else if (state.visibleCount() === 0) {
    content = <NoMatchState search={state.search()} />;
  } else {
    content = (
      <PlateTable
        rows={list.shownRows()}
        allSelected={state.allVisibleSelected()}
        onToggleAll={(tick) => list.toggleAll(tick)}
        actions={actions}
      />
    );
  }

  return (
    <div
      class={state.dragging() ? 'app is-dragging' : 'app'}
      aria-busy={list.loading ? 'true' : undefined}
      onDragOver={(event) => handleDragOver(list, event)}
      onDragLeave={() => handleDragLeave(list)}
      onDrop={(event) => void handleDrop(list, event)}
    >
      <header class="topbar">
        <div class="brand">
          <img class="brand-logo" src="/logo.png" alt="Quorel" />
          <div class="brand-copy">
            <h1>LPR</h1>
            <p>Control de matrículas</p>
          </div>
        </div>
        <div class="topbar-actions">
          <button type="button" class="ghost" onClick={() => list.newList(confirm)}>
            Nueva lista
          </button>
          <button type="button" class="ghost" onClick={open}>
            Importar
          </button>
          <button type="button" class="primary" onClick={() => exportCsv(list)}>
            Exportar CSV
          </button>
        </div>
      </header>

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
          <span>{rowCountText(rowCount)}</span>
          <span>{activeCountText(state.activeCount())}</span>
          {fileName !== null && <span class="file-name">{fileName}</span>}
          {state.dirty() && <span class="pill warn">Sin exportar</span>}
        </div>
      </div>

      {messageType !== '' && (
        <Banner type={messageType} text={state.messageText()} onClose={() => list.dismissMessage()} />
      )}

      {content}

      <footer class="footer">
        <span>
          Quorel · LPR · fechas vacías = <code>-</code>
        </span>
        <span>Ctrl/⌘+O importar · Ctrl/⌘+N añadir · Ctrl/⌘+S exportar</span>
      </footer>
    </div>
  );
}
