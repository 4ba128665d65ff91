#!/usr/bin/env bash
# Builds the core as a WebAssembly module for the page.
# Usage: wasm/build.sh OUT_DIR   (leaves lpr_page.mjs and lpr_page.wasm there)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: wasm/build.sh OUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cmake_dir="$out/cmake"

# emcc's JavaScript tools need acorn, which Debian installs here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

emcmake cmake -S "$root" -B "$cmake_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$cmake_dir" --target lpr_page -j "$(nproc)"
cp "$cmake_dir/wasm/lpr_page.mjs" "$cmake_dir/wasm/lpr_page.wasm" "$out/"
echo "wasm: $(stat -c %s "$out/lpr_page.wasm") bytes, glue: $(stat -c %s "$out/lpr_page.mjs") bytes"
