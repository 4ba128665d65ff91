#!/usr/bin/env bash
# The Windows programs under Wine.
# 1. lpr-convert.exe against the Linux lpr-convert on the 100,000-row
#    template (bench/make_templates.py): the same output, byte for byte, and
#    the time of each (hyperfine medians), with Wine's own start apart (the
#    same program only printing its help).
# 2. Start of the Windows program under Wine: from starting quorel-lpr.exe to
#    the first contentful paint of its page in Chromium, which takes Edge's
#    place (a stand-in registered as Edge writes down the address its start
#    page leads to, and Chromium is started on it at once, as the app window the
#    program asks for, on an X server of our own); against Chromium alone
#    showing the same page from a plain static server. Each start has a fresh
#    browser profile, as the program gives its browser. Runs are interleaved;
#    medians reported.
# Wine's server is kept running between runs, as a running Windows would be.
# Usage: bench/windows.sh   (after make windows-build; LPR_BENCH_RUNS=N, default 5)
set -euo pipefail
source "$(dirname "$0")/windows/wine_bench.sh" bench/windows.sh

data=${LPR_BENCH_DATA:-$root/build/bench-data}
linux=$root/build/bin/lpr-convert
/usr/bin/python3 "$root/bench/make_templates.py" "$data" 100000
template=$data/template_100000.xlsx
windows_template=$(winepath -w "$template" 2>/dev/null)
windows_output=$(winepath -w "$work/windows.csv" 2>/dev/null)
converter=$WINDOWS_BUILD/lpr-convert.exe
"$linux" -o "$work/linux.csv" "$template" 2>/dev/null
wine "$converter" -o "$windows_output" "$windows_template" 2>/dev/null
cmp -s "$work/linux.csv" "$work/windows.csv" || { echo "lpr-convert.exe gave other bytes than lpr-convert" >&2; exit 1; }
echo "lpr-convert.exe and lpr-convert: the same $(wc -c <"$work/linux.csv") bytes from $(basename "$template")"
hyperfine --style basic --runs "${LPR_BENCH_RUNS:-5}" --warmup 1 --export-json "$work/convert.json" \
  -n "lpr-convert (Linux)" "'$linux' -o '$work/linux.csv' '$template'" \
  -n "lpr-convert.exe (Wine)" "wine '$converter' -o '$windows_output' '$windows_template'" \
  -n "lpr-convert.exe --help (Wine's start)" "wine '$converter' --help" >/dev/null
/usr/bin/python3 - "$work/convert.json" <<'PY'
import json, statistics, sys
results = {r["command"]: sorted(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
linux, windows, start = (statistics.median(times) * 1000 for times in results.values())
for name, times in results.items():
    print(f"  {name:38s} median {statistics.median(times) * 1000:7.0f} ms"
          f"  (min {times[0] * 1000:.0f}, max {times[-1] * 1000:.0f}, n={len(times)})")
print(f"  Wine / Linux: {windows / linux:.2f} x; without Wine's start: {(windows - start) / linux:.2f} x")
PY

register_as_edge "$stand_in"
node "$root/bench/windows/first_paint.mjs" "$program" "$root/build/page" "$work" "${LPR_BENCH_RUNS:-5}"
