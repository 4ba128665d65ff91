// Page start: draws the main screen into #root at once, over an empty plate
// list, while the core loads; the list takes the core when it arrives, and
// the banner says so when it cannot be loaded.
import { render } from 'preact';
import createLprCore, { type LprCore } from '@lprcore/lpr_page.mjs';
import wasmAddress from '@lprcore/lpr_page.wasm?url';
import { chooseFileAccess } from './fileAccess';
import { hostBridge } from './host';
import { forgetOnExport, RecoveryKeeper } from './recovery';
import { browserRecoveryStore, hostRecoveryStore } from './recoveryStore';
import { openStartFile } from './flows';
import { MainScreen } from './MainScreen';
import { PlateList } from './plateList';
import './theme.css';

function loadCore(): Promise<LprCore> {
  try {
    return createLprCore({ locateFile: () => wasmAddress });
  } catch (failure) {
    return Promise.reject(failure);
  }
}

const list = new PlateList();
// Started before the drawing, so that the .wasm is fetched while the screen is drawn.
loadCore()
  .then((core) => list.bind(core))
  .catch(() => list.failToLoad());
const host = hostBridge();
const recovery = new RecoveryKeeper(list, host ? hostRecoveryStore(host) : browserRecoveryStore);
recovery.start();
const files = forgetOnExport(chooseFileAccess(), recovery);
render(
  <MainScreen list={list} files={files} confirm={(question) => window.confirm(question)} recovery={recovery} />,
  document.getElementById('root')!,
);
// A file given to the program ("Abrir con", a file dropped on its icon) is opened at once.
void openStartFile(list, files);
