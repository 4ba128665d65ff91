#!/usr/bin/env bash
# Peak memory of lpr-convert on inputs that expand far beyond their size
# (bench/make_amplification_inputs.py) and on the 1,000,000-row template
# (bench/make_templates.py). GNU time gives the peak ("Maximum resident set
# size") and the time. Targets: each amplification case under 300 MB,
# whether it converts or is refused (the file of one 256 MiB cell, a text the
# budget admits, under 600 MB: the cell read and the cell stored); the
# counted spaces and the 400,000 sheets (a plate after them, or no plate in
# any, so that every sheet is tried) within 1 s (the 80 MB .xlsx of 400,000
# sheets without a plate within 2 s and 400 MB);
# a value past the last row is refused, never dropped; the template
# converts. LPR_CONVERT overrides the program.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${LPR_BENCH_DATA:-build/bench-data}
convert=${LPR_CONVERT:-build/bin/lpr-convert}
[[ -x "$convert" ]] || { echo "missing $convert: run make native" >&2; exit 1; }
mkdir -p "$data"
/usr/bin/python3 bench/make_amplification_inputs.py "$data"
/usr/bin/python3 bench/make_templates.py "$data" 1000000

output=$(mktemp)
log=$(mktemp)
trap 'rm -f "$output" "$log"' EXIT
missed=()
printf '| input | size | exit | time | peak RSS | message |\n|---|---:|---:|---:|---:|---|\n'
for name in shared_1000_cells.xlsx shared_500_plates.xlsx sst_20000_cells.xls blank_lines.csv counted_spaces.ods \
    one_256mib_cell.ods 400000_sheets.ods 400000_sheets.xlsx 400000_sheets_no_plates.ods 400000_sheets_no_plates.xlsx \
    rows_past_last_row.ods template_1000000.xlsx; do
  file=$data/$name
  status=0
  /usr/bin/time -f '%e %M' "$convert" -o "$output" "$file" 2>"$log" >/dev/null || status=$?
  read -r seconds peak_kb < <(tail -n 1 "$log")
  message=$(grep -v 'Command exited' "$log" | tail -n 2 | head -n 1)
  peak_mb=$((peak_kb / 1024))
  printf '| %s | %s | %s | %s s | %s MB | %s |\n' "$name" "$(du -h "$file" | cut -f1)" "$status" "$seconds" "$peak_mb" \
    "$message"
  limit_mb=300 limit_s=1
  [[ $name == one_256mib_cell.ods ]] && limit_mb=600
  # An 80 MB package of 400,000 parts, each with its relationship and sheet
  # name: no amplification, but a large file whose every part is looked at.
  [[ $name == 400000_sheets_no_plates.xlsx ]] && limit_mb=400 limit_s=2
  if [[ $name == template_* ]]; then
    [[ $status == 0 ]] || missed+=("$name did not convert")
  elif [[ $name == rows_past_last_row.ods && $status != 1 ]]; then
    missed+=("$name: exit $status (target: refused)")
  elif (( peak_mb >= limit_mb )); then
    missed+=("$name: $peak_mb MB (target under $limit_mb MB)")
  elif [[ $name == counted_spaces.ods || $name == 400000_sheets* ]] &&
    awk -v s="$seconds" -v limit="$limit_s" 'BEGIN { exit !(s >= limit) }'; then
    missed+=("$name: $seconds s (target under $limit_s s)")
  fi
done
echo
if (( ${#missed[@]} )); then echo "targets missed: ${missed[*]}"; else echo "all targets met"; fi
