#!/usr/bin/env bash
# Runs the page's tests with node's test runner: unit tests of the TypeScript
# helpers, the page's declarations of the core against the core's WebAssembly
# build (LPR_WASM_DIR, by default the folder "wasm" beside PAGE_DIR), then
# end-to-end tests of the built page (PAGE_DIR, normally build/page) in the
# system's headless Chromium.
# Usage: ui/test.sh PAGE_DIR   (LPR_SCREENSHOT_DIR=dir keeps screenshots)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
page=$(cd "${1:?usage: ui/test.sh PAGE_DIR}" && pwd)
[[ -f "$page/index.html" ]] || { echo "ui/test.sh: no built page in $page" >&2; exit 1; }
wasm=$(cd "${LPR_WASM_DIR:-$(dirname "$page")/wasm}" && pwd)
[[ -f "$wasm/lpr_page.mjs" ]] || { echo "ui/test.sh: no core build in $wasm" >&2; exit 1; }

cd "$here"
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund
fi

unit=$(mktemp -d)
trap 'rm -rf "$unit"' EXIT
npx --no-install tsc src/paths.ts src/dateEditor.ts src/rowElementKeys.ts src/byteStage.ts src/plateList.ts src/coreLoading.ts \
  src/lprcore.d.ts \
  --outDir "$unit" --module es2022 --target es2022 --skipLibCheck
echo '{"type":"module"}' > "$unit/package.json"

export LPR_UNIT_DIR=$unit LPR_PAGE_DIR=$page LPR_WASM_DIR=$wasm
exec node --test --test-concurrency=1 tests/unit.test.mjs tests/binding.test.mjs tests/page.test.mjs tests/editing.test.mjs tests/view.test.mjs tests/recovery.test.mjs tests/report.test.mjs tests/comparison.test.mjs
