#!/usr/bin/env bash
# Peak memory of lpr-convert on inputs that expand far beyond their size
# (bench/make_amplification_inputs.py) and on the 1,000,000-row template
# (bench/make_templates.py). GNU time gives the peak ("Maximum resident set
# size"). Target: each amplification case under 300 MB, whether it converts
# or is refused; the template converts. LPR_CONVERT overrides the program.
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
printf '| input | size | exit | peak RSS | message |\n|---|---:|---:|---:|---|\n'
for name in shared_1000_cells.xlsx shared_500_plates.xlsx sst_20000_cells.xls blank_lines.csv template_1000000.xlsx; do
  file=$data/$name
  status=0
  /usr/bin/time -v "$convert" -o "$output" "$file" 2>"$log" >/dev/null || status=$?
  peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  message=$(grep -v '^	' "$log" | grep -v 'Command exited' | tail -n 1)
  peak_mb=$((peak_kb / 1024))
  printf '| %s | %s | %s | %s MB | %s |\n' "$name" "$(du -h "$file" | cut -f1)" "$status" "$peak_mb" "$message"
  if [[ $name == template_* ]]; then
    [[ $status == 0 ]] || missed+=("$name did not convert")
  elif (( peak_mb >= 300 )); then
    missed+=("$name: $peak_mb MB (target under 300 MB)")
  fi
done
echo
if (( ${#missed[@]} )); then echo "targets missed: ${missed[*]}"; else echo "all targets met"; fi
