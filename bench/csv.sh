#!/usr/bin/env bash
# CSV inputs end to end (bench/make_csv_inputs.py, in $LPR_BENCH_DATA):
#   - 100,000 plate rows as Spanish Excel saves them (semicolons,
#     Windows-1252) against the same rows as UTF-8 with commas, timed side
#     by side by hyperfine. Target: at most 1.1x.
#   - a 200 MB one-line text without a header, one plate row with a 200 MB
#     owner, and 20,000,000 short lines that are all duplicates of one
#     plate: exit status, time and peak memory (GNU time). Targets: converted
#     or refused cleanly under 600 MB, 600 MB and 1 GB; the one-line text is
#     not exported. The 20,000,000 lines are also
#     read by Python's csv module, for scale.
# LPR_CONVERT overrides the program.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${LPR_BENCH_DATA:-build/bench-data}
convert=${LPR_CONVERT:-build/bin/lpr-convert}
[[ -x "$convert" ]] || { echo "missing $convert: run make native" >&2; exit 1; }
mkdir -p "$data"
/usr/bin/python3 bench/make_csv_inputs.py "$data"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
missed=()

comma=$data/plates_100000_comma_utf8.csv
semicolon=$data/plates_100000_semicolon_cp1252.csv
hyperfine -N --style basic --warmup 2 --runs 15 --export-json "$results/ratio.json" \
  -n comma-utf8 "$convert -o /dev/null $comma" \
  -n semicolon-cp1252 "$convert -o /dev/null $semicolon" >&2
ratio=$(/usr/bin/python3 - "$results/ratio.json" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
comma, semicolon = runs["comma-utf8"], runs["semicolon-cp1252"]
print(f"{semicolon['median'] / comma['median']:.2f}")
print(f"| 100,000 rows, comma UTF-8 | {comma['median'] * 1000:.1f} ms ± {comma['stddev'] * 1000:.1f} |")
print(f"| 100,000 rows, semicolon Windows-1252 | {semicolon['median'] * 1000:.1f} ms ± {semicolon['stddev'] * 1000:.1f} |")
PY
)
printf '| input | median ± sd |\n|---|---:|\n'
tail -n +2 <<<"$ratio"
factor=$(head -n 1 <<<"$ratio")
echo "semicolon Windows-1252 / comma UTF-8: ${factor}x (target at most 1.1x)"
/usr/bin/python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= 1.1 else 1)" "$factor" ||
  missed+=("ratio ${factor}x")
echo

log=$results/time.log
printf '| input | size | exit | time | peak RSS | last message |\n|---|---:|---:|---:|---:|---|\n'
for case in "one_text_200mb.csv 600" "owner_200mb.csv 600" "short_lines_20m.csv 1024"; do
  read -r name limit_mb <<<"$case"
  file=$data/$name
  status=0
  /usr/bin/time -v "$convert" -o "$results/out.csv" "$file" 2>"$log" >/dev/null || status=$?
  peak_mb=$(($(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log") / 1024))
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  message=$(grep -v '^	' "$log" | grep -v 'Command exited' | tail -n 1)
  printf '| %s | %s | %s | %s | %s MB | %s |\n' "$name" "$(du -h "$file" | cut -f1)" "$status" "$elapsed" \
    "$peak_mb" "$message"
  ((peak_mb < limit_mb)) || missed+=("$name: $peak_mb MB (target under $limit_mb MB)")
  if [[ $name == one_text_* && $status == 0 ]]; then missed+=("$name was exported"); fi
  rm -f "$results/out.csv"
done
/usr/bin/time -f '%e %M' -o "$log" /usr/bin/python3 -c 'import csv, sys
rows = 0
for row in csv.reader(open(sys.argv[1], newline="")):
    rows += 1' "$data/short_lines_20m.csv"
read -r python_seconds python_kb <"$log"
printf '| short_lines_20m.csv by Python csv.reader (rows counted only) | | | %s s | %s MB | |\n' "$python_seconds" \
  "$((python_kb / 1024))"
echo
if ((${#missed[@]})); then echo "targets missed: ${missed[*]}"; else echo "all targets met"; fi
