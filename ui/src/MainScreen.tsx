// The one screen: header, toolbar, the message banner, the content area (an
// empty state or the plate table) and the footer. Everything it shows is read
// from the plate list, and its buttons call the list's operations and the
// file actions. Rows it adds, duplicates or pastes are brought into view with
// their plate field focused. It is drawn at once, over the empty list, while
// the core loads; the screen is marked busy until then.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Banner } from './Banner';
import { compareWithSystem } from './comparison';
import { ComparisonPanel } from './ComparisonPanel';
import { type RemovalsAnswer, RemovalsQuestion } from './RemovalsQuestion';
import { DatesDialog } from './DatesDialog';
import { EmptyState } from './EmptyState';
import type { FileAccess } from './fileAccess';
import {
  exportBeforeLeaving,
  exportCsv,
  handleBeforeClipboard,
  handleBeforeUnload,
  handleCopy,
  handleDragLeave,
  handleDragOver,
  handleDrop,
  handlePaste,
  handleShortcut,
  openTemplate,
  readAgain,
  type ShortcutTargets,
} from './flows';
import { Footer } from './Footer';
import { NoMatchState } from './NoMatchState';
import type { PlateList } from './plateList';
import type { RecoveryKeeper } from './recovery';
import { PlateTable, type TableNavigator } from './PlateTable';
import { ReportDialog } from './ReportDialog';
import type { RowActions } from './PlateTableRow';
import { deleteHiddenQuestion } from './texts';
import { Toolbar } from './Toolbar';
import { TopBar } from './TopBar';
import { usePlateList } from './usePlateList';

declare global {
  interface Window {
    /** Exports the list for the desktop window's "Exportar y salir"; true when it may close. */
    __lprExportAndLeave?: () => Promise<boolean>;
  }
}

export interface MainScreenProps {
  list: PlateList;
  /** How files are picked and saved: the host's dialogs or the browser's. */
  files: FileAccess;
  /** The modal yes/no question that "Nueva lista" asks while there are unexported changes. */
  confirm: (question: string) => boolean;
  /** The recovery copy of the list, with its offer at start. */
  recovery?: RecoveryKeeper;
}

export function MainScreen({ list, files, confirm, recovery }: MainScreenProps) {
  usePlateList(list);
  // The recovery copy's offer and failure are drawn anew whenever either changes.
  const [, setRecoveryShown] = useState(0);
  useEffect(() => recovery?.subscribe(() => setRecoveryShown((shown) => shown + 1)), [recovery]);
  const navigator = useRef<TableNavigator>(null);
  // One focus of one field: its edits make one history step.
  const typingSession = useRef(0);
  const [datesOpen, setDatesOpen] = useState(false);
  const [removalsShown, setRemovalsShown] = useState(false);
  // The comparison's group whose rows alone the table shows; "" for every row.
  const [group, setGroup] = useState('');
  // The export's question before removing many plates, while it is asked.
  const [removalsQuestion, setRemovalsQuestion] = useState<{ text: string; answer: (go: boolean) => void } | null>(
    null,
  );
  const askBeforeRemovals = (text: string) =>
    new Promise<boolean>((resolve) => setRemovalsQuestion({ text, answer: resolve }));
  const answerRemovals = (answer: RemovalsAnswer) => {
    removalsQuestion?.answer(answer === 'export');
    setRemovalsQuestion(null);
    if (answer === 'show') setRemovalsShown(true);
  };
  // The comparison follows the list once the user pauses, not at each keystroke.
  useEffect(() => {
    const timer = setTimeout(() => list.refreshComparison(), 150);
    return () => clearTimeout(timer);
  }, [list, list.version]);
  const comparison = list.comparison();
  const shownGroup = comparison ? group : '';
  // A comparison ended takes its filter with it.
  const compared = comparison !== null;
  useEffect(() => {
    if (!compared) setGroup('');
  }, [compared]);
  // Set by an operation that adds rows: once drawn, the first of them (the
  // first selected row) takes the focus.
  const focusAdded = useRef(false);

  // Runs an operation that adds rows and selects them, then focuses the first.
  const adding = (operation: () => void) => {
    operation();
    focusAdded.current = true;
  };
  const addRow = () => adding(() => list.addRow());

  // Rows that the search or the filter hides are deleted only once the user agrees.
  const deleteSelected = () => {
    const hidden = list.state.hiddenSelectedCount();
    if (hidden > 0 && !confirm(deleteHiddenQuestion(hidden, list.state.selectedCount()))) return;
    list.deleteSelected();
  };

  useLayoutEffect(() => {
    if (!focusAdded.current || list.loading) return;
    focusAdded.current = false;
    const id = list.state.firstSelectedId();
    const table = navigator.current;
    if (id === '' || !table) return;
    const index = list.shownRows().indexOf(id);
    if (index >= 0) table.focusRow(index, 'plate');
  });

  useEffect(() => {
    const targets: ShortcutTargets = {
      goToIssue(backwards) {
        const table = navigator.current;
        if (!table || list.loading) return;
        const rows = list.shownRows();
        const index = rows.nextIssue(table.focusedIndex(), backwards);
        if (index < 0) return;
        const row = rows.at(index);
        table.focusRow(index, row.plateIssue ? 'plate' : row.cardIssue ? 'card' : 'end');
      },
      addRow,
      deleteSelected,
      confirm,
      askBeforeRemovals,
    };
    const onKeyDown = (event: KeyboardEvent) => handleShortcut(list, files, event, targets);
    // The desktop window's close question calls this for "Exportar y salir".
    window.__lprExportAndLeave = () => exportBeforeLeaving(list, files, askBeforeRemovals);
    const onBeforeUnload = (event: BeforeUnloadEvent) => handleBeforeUnload(list, event);
    const onCopy = (event: ClipboardEvent) => handleCopy(list, event, false);
    const onCut = (event: ClipboardEvent) => handleCopy(list, event, true);
    const onPaste = (event: ClipboardEvent) =>
      handlePaste(list, event, (appended) => {
        if (appended > 0) focusAdded.current = true;
      });
    const onBeforeClipboard = (event: Event) => handleBeforeClipboard(list, event);
    const beforeEvents = ['beforecopy', 'beforecut', 'beforepaste'];
    for (const type of beforeEvents) document.addEventListener(type, onBeforeClipboard);
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('beforeunload', onBeforeUnload);
    document.addEventListener('copy', onCopy);
    document.addEventListener('cut', onCut);
    document.addEventListener('paste', onPaste);
    return () => {
      delete window.__lprExportAndLeave;
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('beforeunload', onBeforeUnload);
      document.removeEventListener('copy', onCopy);
      document.removeEventListener('cut', onCut);
      document.removeEventListener('paste', onPaste);
      for (const type of beforeEvents) document.removeEventListener(type, onBeforeClipboard);
    };
  }, [list, files, confirm]);

  const actions = useMemo<RowActions>(
    () => ({
      onChange: (id, changes) => list.updateRow(id, changes, typingSession.current),
      onToggle: (id) => list.toggleRow(id),
      onDuplicate: (id) => adding(() => list.duplicateRow(id)),
      onDelete: (id) => list.deleteRow(id),
      upperCase: (text) => list.upperCase(text),
      statusOptions: () => list.statusOptions(),
      comparisonOf: comparison ? (number) => list.comparisonOf(number) : undefined,
      readDate: (text, side) => list.readDate(text, side),
    }),
    // A comparison made again redraws every row's mark.
    [list, comparison === null ? -1 : comparison.revision],
  );

  const state = list.state;
  const messageType = state.messageType();
  const open = () => void openTemplate(list, files, 'replace', confirm);

  let content;
  if (state.rowCount() === 0) {
    content = <EmptyState onChooseFile={open} />;
  } else if (shownGroup !== '' && list.groupRows(shownGroup).count === 0) {
    content = (
      <div class="empty">
        <strong>Sin filas</strong>
        <p>Ninguna fila de la lista es de este grupo.</p>
      </div>
    );
  } else if (state.visibleCount() === 0) {
    content = <NoMatchState search={state.search()} />;
  } else {
    content = (
      <PlateTable
        key={`${list.loadCount}-${shownGroup}`}
        rows={shownGroup !== '' ? list.groupRows(shownGroup) : list.shownRows()}
        columns={list.plateFields()}
        allSelected={state.allVisibleSelected()}
        onToggleAll={(tick) => list.toggleAll(tick)}
        actions={actions}
        sortColumn={state.sortColumn()}
        sortDescending={state.sortDescending()}
        onSort={(column, descending) => list.sortBy(column, descending)}
        onFocusMoved={() => (typingSession.current += 1)}
        navigator={navigator}
      />
    );
  }

  return (
    <div
      class={list.dragging ? 'app is-dragging' : 'app'}
      aria-busy={list.loading ? 'true' : undefined}
      onDragOver={(event) => handleDragOver(list, event)}
      onDragLeave={() => handleDragLeave(list)}
      onDrop={(event) => void handleDrop(list, event, confirm)}
    >
      <TopBar
        onNewList={() => {
          list.newList(confirm);
          if (!list.loading && list.state.rowCount() === 0 && !list.state.dirty()) recovery?.forget();
        }}
        onImport={open}
        onAppend={() => void openTemplate(list, files, 'append')}
        onExport={() => void exportCsv(list, files, askBeforeRemovals)}
        onCompare={() => void compareWithSystem(list, files)}
      />
      <main class="main">
        <Toolbar
          list={list}
          onDates={() => setDatesOpen(true)}
          onAddRow={addRow}
          onDuplicate={() => adding(() => list.duplicateFirstSelected())}
          onDeleteSelected={deleteSelected}
        />
        {messageType !== '' && (
          <Banner
            type={messageType}
            text={state.messageText()}
            action={
              list.canRetryLoad
                ? { label: 'Reintentar', onAction: () => list.retryLoad() }
                : list.imported
                  ? { label: 'Ver informe', onAction: () => list.setReportOpen(true) }
                  : undefined
            }
            onClose={() => list.dismissMessage()}
          />
        )}
        {recovery?.offer && (
          <Banner
            type="info"
            text=""
            action={{ label: recovery.offer, onAction: () => recovery.restore() }}
            onClose={() => recovery.decline()}
          />
        )}
        {recovery?.failure && <Banner type="error" text={recovery.failure} onClose={() => recovery.dismissFailure()} />}
        {comparison && !list.loading && (
          <ComparisonPanel
            list={list}
            summary={comparison}
            columns={list.plateFields()}
            removalsShown={removalsShown}
            onShowRemovals={setRemovalsShown}
            group={shownGroup}
            onGroup={setGroup}
          />
        )}
        {content}
      </main>
      <Footer />
      {list.reportOpen && list.imported && (
        <ReportDialog
          reportJson={list.importReportJson() ?? '{}'}
          fileName={list.imported.name}
          importCount={list.importCount}
          summary={list.importSummary}
          readingNote={list.readingNote()}
          fields={list.plateFields()}
          canReadAgain={!list.imported.append || list.imported.found === 0}
          onReadAgain={(choice) => readAgain(list, choice, confirm)}
          onAddLeftOut={(indexes) => list.addLeftOutRows(indexes)}
          onClose={() => list.setReportOpen(false)}
        />
      )}
      {removalsQuestion && <RemovalsQuestion question={removalsQuestion.text} onAnswer={answerRemovals} />}
      {datesOpen && (
        <DatesDialog
          selectedCount={state.selectedCount()}
          readDate={(text, side) => list.readDate(text, side)}
          onApply={(start, end) => list.setSelectedDates(start, end)}
          onClose={() => setDatesOpen(false)}
        />
      )}
    </div>
  );
}
