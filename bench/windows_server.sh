#!/usr/bin/env bash
# The loopback server of quorel-lpr.exe under Wine, under the probes of a
# hostile local client (bench/windows_server_probe.py), with the stand-in
# browser of the Windows tests registered as Edge.
# Part of `make bench` once `make windows-build` has run.
# Usage: bench/windows_server.sh [probe...]   (all probes by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINDOWS_BUILD=${LPR_WINDOWS_BUILD:-$root/build/windows}
program=$WINDOWS_BUILD/quorel-lpr.exe
stand_in=$WINDOWS_BUILD/cmake/host/windows/lpr-stand-in-browser.exe
if [[ ! -f "$program" || ! -f "$stand_in" ]] || ! command -v wine >/dev/null; then
  echo "bench/windows_server.sh: no Windows build in $WINDOWS_BUILD (make windows-build) or no Wine; skipped"
  exit 0
fi
source "$root/tests/windows/wine-env.sh"
work=$(mktemp -d)
XVFB_PID=
cleanup() {
  touch "$work/stop"
  rm -rf "$work"
  wineserver -k 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
start_x_server
start_wine_server
register_as_edge "$stand_in"
# The floor beside the program: the least a server can do under the same burst.
export LPR_ACCEPT_FLOOR=$work/accept-floor.exe
x86_64-w64-mingw32-gcc-posix -O2 -static -o "$LPR_ACCEPT_FLOOR" "$root/bench/windows/accept_floor.c" -lws2_32
/usr/bin/python3 "$root/bench/windows_server_probe.py" "$program" "$work" "$@"
