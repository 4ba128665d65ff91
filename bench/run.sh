#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs (bench/*_bench.cpp) and
# the scripted end-to-end comparisons (bench/*.sh). Data goes to build/bench-data.
# The programs are built in build/release (make native configures it) and,
# like every executable of that build, land in build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export LPR_BENCH_DATA="$root/build/bench-data"
mkdir -p "$LPR_BENCH_DATA"

if [[ ! -f build/release/CMakeCache.txt ]]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DLPR_BIN_DIR="$root/build/bin" -DLPR_PAGE_DIR="$root/build/page" >/dev/null
fi
programs=()
for source in bench/*_bench.cpp; do programs+=("$(basename "$source" .cpp)"); done
cmake --build build/release -j "$(nproc)" --target lpr-convert "${programs[@]}" >/dev/null
for name in "${programs[@]}"; do
  program=build/bin/$name
  [[ -x "$program" ]] || { echo "missing $program" >&2; exit 1; }
  echo "== $name"
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
for script in bench/*.sh; do
  [[ "$(basename "$script")" == run.sh ]] && continue
  echo "== $(basename "$script")"
  bash "$script"
done
