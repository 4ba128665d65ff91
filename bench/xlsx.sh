#!/usr/bin/env bash
# End-to-end .xlsx conversion speed and memory: build/bin/lpr-convert on plate
# templates of 10,000, 100,000 and 1,000,000 rows (bench/make_templates.py,
# in $LPR_BENCH_DATA), in the same run as
#   - the inflate-only bound: unzip -p of the sheet (and shared strings) part;
#   - the peers: openpyxl in read-only mode writing CSV, and xlsx2csv.
# Medians from hyperfine; peak memory from GNU time ("Maximum resident set
# size"). Targets: at 100,000 and 1,000,000 rows at least 15x faster than the
# fastest peer and at most 1.5x the inflate-only bound; at most 300 MB peak
# at 1,000,000 rows. LPR_CONVERT overrides the program, BENCH_ROWS the sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${LPR_BENCH_DATA:-build/bench-data}
convert=${LPR_CONVERT:-build/bin/lpr-convert}
rows_list=${BENCH_ROWS:-"10000 100000 1000000"}
python=/usr/bin/python3
mkdir -p "$data"
# shellcheck disable=SC2086
"$python" bench/make_templates.py "$data" $rows_list
[[ -x "$convert" ]] || { echo "missing $convert: run make native" >&2; exit 1; }

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
openpyxl_csv='import csv, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
sheet = book["Matriculas"] if "Matriculas" in book.sheetnames else book.worksheets[0]
out = csv.writer(open(sys.argv[2], "w", newline=""))
for row in sheet.iter_rows(values_only=True):
    out.writerow(row)'

for rows in $rows_list; do
  file="$data/template_$rows.xlsx"
  parts="xl/worksheets/sheet1.xml"
  if unzip -l "$file" xl/sharedStrings.xml >/dev/null 2>&1; then parts="$parts xl/sharedStrings.xml"; fi
  runs=5
  peer_runs=3
  if [[ $rows -ge 1000000 ]]; then runs=3; peer_runs=1; fi
  echo "== $rows rows ($(du -h "$file" | cut -f1))" >&2
  hyperfine -N --style basic --warmup 1 --runs "$runs" --export-json "$results/own_$rows.json" \
    -n lpr-convert "$convert -o /dev/null $file" \
    -n inflate-only "unzip -p $file $parts" >&2
  hyperfine --style basic --runs "$peer_runs" --export-json "$results/peers_$rows.json" \
    -n openpyxl "$python -c '$openpyxl_csv' $file /dev/null" \
    -n xlsx2csv "xlsx2csv -n Matriculas $file /dev/null" >&2
  /usr/bin/time -v "$convert" -o /dev/null "$file" 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p' >"$results/rss_$rows"
done

"$python" - "$results" $rows_list <<'PY'
import json, sys
folder, sizes = sys.argv[1], sys.argv[2:]
def medians(name):
    with open(f"{folder}/{name}.json") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}
print()
print("| rows | lpr-convert | inflate-only | openpyxl | xlsx2csv | vs fastest peer | vs inflate-only | peak RSS |")
print("|---:|---:|---:|---:|---:|---:|---:|---:|")
failed = []
for rows in sizes:
    own, peers = medians(f"own_{rows}"), medians(f"peers_{rows}")
    ours, bound = own["lpr-convert"], own["inflate-only"]
    fastest = min(peers.values())
    rss_mb = int(open(f"{folder}/rss_{rows}").read().strip() or 0) / 1024
    speedup, ratio = fastest / ours, ours / bound
    print(f"| {int(rows):,} | {ours:.3f} s | {bound:.3f} s | {peers['openpyxl']:.2f} s | {peers['xlsx2csv']:.2f} s "
          f"| {speedup:.1f}x | {ratio:.2f}x | {rss_mb:.0f} MB |")
    if int(rows) >= 100000:
        if speedup < 15: failed.append(f"{rows}: {speedup:.1f}x the fastest peer (target 15x)")
        if ratio > 1.5: failed.append(f"{rows}: {ratio:.2f}x the inflate-only bound (target 1.5x)")
    if int(rows) >= 1000000 and rss_mb > 300: failed.append(f"{rows}: {rss_mb:.0f} MB peak (target 300 MB)")
print()
print("targets missed: " + "; ".join(failed) if failed else "all targets met")
PY
