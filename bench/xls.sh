#!/usr/bin/env bash
# .xls import end to end: lpr-convert turning a 60,000-row .xls template
# (written by python3-xlwt) into the system CSV, beside python3-xlrd reading
# the same file and writing its cells as CSV. Both run in the same hyperfine
# session, interleaved; medians, spread and rows per second are reported.
# Usage: bench/xls.sh   (after make build; LPR_BENCH_RUNS=N, default 7;
#                        LPR_CONVERT=path to another lpr-convert)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
convert=${LPR_CONVERT:-$root/build/bin/lpr-convert}
data=${LPR_BENCH_DATA:-$root/build/bench-data}
runs=${LPR_BENCH_RUNS:-7}
rows=60000
[[ -x "$convert" ]] || { echo "bench/xls.sh: $convert is missing (run make build first)" >&2; exit 1; }
mkdir -p "$data/xls"

template=$(/usr/bin/python3 bench/make_xls_template.py "$data" "$rows")
out=$data/xls
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$out/xls.json" \
  -n lpr-convert "'$convert' -o '$out/lpr.csv' '$template'" \
  -n xlrd "/usr/bin/python3 '$root/bench/xlrd_to_csv.py' '$template' '$out/xlrd.csv'" >/dev/null

/usr/bin/python3 - "$out/xls.json" "$rows" "$(stat -c %s "$template")" <<'PY'
import json, statistics, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rows, size = int(sys.argv[2]), int(sys.argv[3])
print(f"{rows} rows, {size / 1e6:.1f} MB .xls")
for name, r in results.items():
    times = r["times"]
    median = statistics.median(times)
    print(f"  {name:12s} median {median * 1000:8.1f} ms  (min {min(times) * 1000:.1f}, max {max(times) * 1000:.1f})"
          f"  {rows / median / 1e3:8.0f} k rows/s  {size / median / 1e6:6.1f} MB/s"
          f"  CPU {(r['user'] + r['system']) * 1000:.0f} ms (mean user + system)")
ratio = statistics.median(results["xlrd"]["times"]) / statistics.median(results["lpr-convert"]["times"])
cpu = lambda name: results[name]["user"] + results[name]["system"]
print(f"  lpr-convert is {ratio:.1f}x faster than xlrd by median wall time, {cpu('xlrd') / cpu('lpr-convert'):.1f}x"
      f" by CPU time (target: at least 10x)")
PY
