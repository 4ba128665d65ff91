#!/usr/bin/env bash
# The page's speed and size in headless Chromium: typing with 10,000 and
# 100,000 rows, typing, undo, a search keystroke and sorting with 100,000
# and 1,000,000 rows, importing 100,000 rows from CSV and .xlsx, the main-thread
# cost of writing the recovery copy of 100,000 rows, the comparison of
# 100,000 rows with a 100,000-row system CSV (drawn marks, typing while it
# stands, compared again after an edit), and the bytes of
# script + stylesheet + wasm. Reads the built page (default build/page).
# Usage: bench/page.sh [PAGE_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=${1:-$root/build/page}
data=${LPR_BENCH_DATA:-$root/build/bench-data}
mkdir -p "$data"
# A 100,000-row template workbook: the workbook benchmark's when it is there,
# else one of our own (needs python3-xlsxwriter, from the bench set-up group).
xlsx="$data/template_100000.xlsx"
if [[ ! -f "$xlsx" ]]; then
  xlsx="$data/page_100000_rows.xlsx"
  if [[ ! -f "$xlsx" ]] && /usr/bin/python3 -c 'import xlsxwriter' 2>/dev/null; then
    /usr/bin/python3 "$root/bench/page/make_xlsx.py" "$xlsx"
  fi
fi
node "$root/bench/page/measure.mjs" "$page" $([[ -f "$xlsx" ]] && echo "$xlsx")
node "$root/bench/page/editing.mjs" "$page"
node "$root/bench/page/large_list.mjs" "$page"
node "$root/bench/page/recovery.mjs" "$page"
node "$root/bench/page/comparison.mjs" "$page"
