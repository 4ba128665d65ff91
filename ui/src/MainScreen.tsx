// The one screen: header, toolbar, the message banner, the content area (an
// empty state or the plate table) and the footer. Everything it shows is read
// from the plate list, and its buttons call the list's operations and the
// file actions. It is drawn at once, over the empty list, while the core
// loads; the screen is marked busy until then.
import { useEffect, useMemo } from 'preact/hooks';
import { Banner } from './Banner';
import { EmptyState } from './EmptyState';
import type { FileAccess } from './fileAccess';
import {
  exportCsv,
  handleBeforeUnload,
  handleDragLeave,
  handleDragOver,
  handleDrop,
  handleShortcut,
  openTemplate,
} from './flows';
import { Footer } from './Footer';
import { NoMatchState } from './NoMatchState';
import type { PlateList } from './plateList';
import { PlateTable } from './PlateTable';
import type { RowActions } from './PlateTableRow';
import { Toolbar } from './Toolbar';
import { TopBar } from './TopBar';
import { usePlateList } from './usePlateList';

export interface MainScreenProps {
  list: PlateList;
  /** How files are picked and saved: the host's dialogs or the browser's. */
  files: FileAccess;
  /** The modal yes/no question that "Nueva lista" asks while there are unexported changes. */
  confirm: (question: string) => boolean;
}

export function MainScreen({ list, files, confirm }: MainScreenProps) {
  usePlateList(list);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => handleShortcut(list, files, event);
    const onBeforeUnload = (event: BeforeUnloadEvent) => handleBeforeUnload(list, event);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('beforeunload', onBeforeUnload);
    };
  }, [list, files]);

  const actions = useMemo<RowActions>(
    () => ({
      onChange: (id, changes) => list.updateRow(id, changes),
      onToggle: (id) => list.toggleRow(id),
      onDuplicate: (id) => list.duplicateRow(id),
      onDelete: (id) => list.deleteRow(id),
      upperCase: (text) => list.upperCase(text),
      statusOptions: () => list.statusOptions(),
    }),
    [list],
  );

  const state = list.state;
  const messageType = state.messageType();
  const open = () => void openTemplate(list, files);

  let content;
  if (state.rowCount() === 0) {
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
      <TopBar onNewList={() => list.newList(confirm)} onImport={open} onExport={() => exportCsv(list, files)} />
      <Toolbar list={list} />
      {messageType !== '' && (
        <Banner type={messageType} text={state.messageText()} onClose={() => list.dismissMessage()} />
      )}
      {content}
      <Footer />
    </div>
  );
}
