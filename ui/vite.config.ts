// Builds the page: index.html, the script and stylesheet hashed under
// /assets/ together with the core's .wasm, and logo.png from public/.
// LPR_WASM_DIR points at the core's WebAssembly build (wasm/build.sh).
import { resolve } from 'node:path';
import { defineConfig } from 'vite';

const wasmDir = process.env.LPR_WASM_DIR ?? resolve(import.meta.dirname, '../build/wasm');

export default defineConfig({
  base: '/',
  resolve: { alias: { '@lprcore': wasmDir } },
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  build: {
    target: 'es2022',
    outDir: process.env.LPR_PAGE_OUT ?? resolve(import.meta.dirname, '../build/page'),
    emptyOutDir: true,
    assetsDir: 'assets',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
});
