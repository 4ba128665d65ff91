#!/usr/bin/env bash
# Builds the page with Vite into OUT_DIR (index.html, assets/, logo.png),
# bundling the core's WebAssembly build from LPR_WASM_DIR (by default the
# folder "wasm" beside OUT_DIR, where wasm/build.sh leaves it).
# Usage: ui/build.sh OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: ui/build.sh OUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
export LPR_WASM_DIR=${LPR_WASM_DIR:-$(dirname "$out")/wasm}
export LPR_PAGE_OUT=$out
[[ -f "$LPR_WASM_DIR/lpr_page.mjs" ]] || { echo "ui/build.sh: no core build in $LPR_WASM_DIR (run wasm/build.sh first)" >&2; exit 1; }

cd "$here"
# Install the pinned packages only when they are missing or older than the lock file.
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi
npx --no-install tsc --noEmit
npx --no-install vite build --logLevel warn
total=0
for file in "$out"/assets/*; do total=$((total + $(stat -c %s "$file"))); done
echo "page: $out ($total bytes of script, stylesheet and wasm)"
