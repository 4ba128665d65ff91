#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs (bench/*_bench.cpp) and
# the scripted end-to-end comparisons (bench/*.sh). Data goes to build/bench-data.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export LPR_BENCH_DATA="$root/build/bench-data"
mkdir -p "$LPR_BENCH_DATA"

cmake --build build/release -j "$(nproc)" >/dev/null
for program in build/release/bench/*_bench; do
  [[ -x "$program" ]] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
for script in bench/*.sh; do
  [[ "$(basename "$script")" == run.sh ]] && continue
  echo "== $(basename "$script")"
  bash "$script"
done
