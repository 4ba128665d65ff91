#!/usr/bin/env bash
# Start of the Windows program under Wine: from starting quorel-lpr.exe to
# the first contentful paint of its page in Chromium, which takes Edge's
# place (a stand-in registered as Edge writes down the address it is given,
# and Chromium is started on it at once, as the app window the program asks
# for, on an X server of our own); against Chromium alone showing the same
# page from a plain static server. Wine's server is kept running between
# runs, as a running Windows would be; each start has a fresh browser profile,
# as the program gives its browser. Runs are interleaved; medians reported.
# Usage: bench/windows.sh   (after make windows-build; LPR_BENCH_RUNS=N, default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINDOWS_BUILD=${LPR_WINDOWS_BUILD:-$root/build/windows}
program=$WINDOWS_BUILD/quorel-lpr.exe
stand_in=$WINDOWS_BUILD/cmake/host/windows/lpr-stand-in-browser.exe
if [[ ! -f "$program" || ! -f "$stand_in" ]] || ! command -v wine >/dev/null; then
  echo "bench/windows.sh: no Windows build in $WINDOWS_BUILD (make windows-build) or no Wine; skipped"
  exit 0
fi
source "$root/tests/windows/wine-env.sh"

work=$(mktemp -d)
XVFB_PID=
cleanup() {
  rm -rf "$work"
  wineserver -k 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
start_x_server
start_wine_server
register_as_edge "$stand_in"
node "$root/bench/windows/first_paint.mjs" "$program" "$root/build/page" "$work" "${LPR_BENCH_RUNS:-5}"
