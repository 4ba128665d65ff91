#!/usr/bin/env bash
# lpr-convert --compare against lpr-convert alone on the same template
# (bench/make_comparison_inputs.py, in $LPR_BENCH_DATA): 100,000 rows
# compared with a 100,000-row system CSV of which 10 % differ, timed side
# by side by hyperfine. Target: under 1.5x. LPR_CONVERT overrides the
# program.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${LPR_BENCH_DATA:-build/bench-data}
convert=${LPR_CONVERT:-build/bin/lpr-convert}
[[ -x "$convert" ]] || { echo "missing $convert: run make native" >&2; exit 1; }
/usr/bin/python3 bench/make_comparison_inputs.py "$data"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
list=$data/compare_list_100000.xlsx
system=$data/compare_system_100000.csv
hyperfine -N --style basic --warmup 2 --runs 15 --export-json "$results/ratio.json" \
  -n alone "$convert -o /dev/null $list" \
  -n compare "$convert --compare $system -o /dev/null $list" >&2
/usr/bin/python3 - "$results/ratio.json" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
alone, compare = runs["alone"], runs["compare"]
factor = compare["median"] / alone["median"]
print("| run | median ± sd |\n|---|---:|")
print(f"| lpr-convert, 100,000 rows | {alone['median'] * 1000:.1f} ms ± {alone['stddev'] * 1000:.1f} |")
print(f"| lpr-convert --compare, 100,000 + 100,000 rows | {compare['median'] * 1000:.1f} ms ± {compare['stddev'] * 1000:.1f} |")
print(f"--compare / alone: {factor:.2f}x (target under 1.5x)")
sys.exit(0 if factor < 1.5 else 1)
PY
