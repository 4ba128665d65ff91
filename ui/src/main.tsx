// Page start: loads the core, creates the empty plate list and draws the
// main screen into #root.
import { render } from 'preact';
import createLprCore from '@lprcore/lpr_page.mjs';
import wasmAddress from '@lprcore/lpr_page.wasm?url';
import { MainScreen } from './MainScreen';
import { PlateList } from './plateList';
import './theme.css';

const core = await createLprCore({ locateFile: () => wasmAddress });
const list = new PlateList(core);
render(<MainScreen list={list} confirm={(question) => window.confirm(question)} />, document.getElementById('root')!);
