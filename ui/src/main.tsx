// Page start: draws the main screen into #root at once, over an empty plate
// list, while the core loads; the list takes the core when it arrives, and
// the banner says so, with the reason and "Reintentar", when it cannot be
// loaded (coreLoading.ts).
import { render } from 'preact';
import createLprCore from '@lprcore/lpr_page.mjs';
import wasmAddress from '@lprcore/lpr_page.wasm?url';
import { failureReason, loadCore, type CreateCore } from './coreLoading';
import { chooseFileAccess } from './fileAccess';
import { hostBridge } from './host';
import { forgetOnExport, RecoveryKeeper } from './recovery';
import { browserRecoveryStore, hostRecoveryStore } from './recoveryStore';
import { openStartFile } from './flows';
import { MainScreen } from './MainScreen';
import { PlateList } from './plateList';
import './theme.css';

const createCore: CreateCore = (note) => {
  try {
    return createLprCore({ locateFile: () => wasmAddress, printErr: note });
  } catch (failure) {
    return Promise.reject(failure);
  }
};

const host = hostBridge();
/** A failed load's reason, on the program's standard error (a browser shows its own failed fetch). */
function reportLoadFailure(reason: string): void {
  host?.invoke('report_core_failure', { reason }).catch(() => {});
}

const list = new PlateList();
function startLoading(): void {
  loadCore(createCore, reportLoadFailure)
    .then((core) => list.bind(core))
    .catch((failure: unknown) => {
      // loadCore rejects with a reason it has reported; anything else is the
      // list failing to take the core (its state could not be made).
      const reason = typeof failure === 'string' ? failure : failureReason(failure);
      if (typeof failure !== 'string') reportLoadFailure(reason);
      list.failToLoad(reason, startLoading);
    });
}
// Started before the drawing, so that the .wasm is fetched while the screen is drawn.
startLoading();
const recovery = new RecoveryKeeper(list, host ? hostRecoveryStore(host) : browserRecoveryStore);
recovery.start();
const files = forgetOnExport(chooseFileAccess(), recovery);
render(
  <MainScreen list={list} files={files} confirm={(question) => window.confirm(question)} recovery={recovery} />,
  document.getElementById('root')!,
);
// A file given to the program ("Abrir con", a file dropped on its icon) is opened at once.
void openStartFile(list, files);
