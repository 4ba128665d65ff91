# Sourced by the Windows benchmarks: the Windows build and its stand-in
# browser, or a skip when either (or Wine) is missing; then Wine's
# environment, a work folder, an X server and a Wine server of their own,
# all gone at the end. Sets root, WINDOWS_BUILD, program, stand_in, work.
# Usage: source bench/windows/wine_bench.sh NAME   (NAME: the script, for its skip line)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINDOWS_BUILD=${LPR_WINDOWS_BUILD:-$root/build/windows}
program=$WINDOWS_BUILD/quorel-lpr.exe
stand_in=$WINDOWS_BUILD/cmake/host/windows/lpr-stand-in-browser.exe
if [[ ! -f "$program" || ! -f "$stand_in" ]] || ! command -v wine >/dev/null; then
  echo "$1: no Windows build in $WINDOWS_BUILD (make windows-build) or no Wine; skipped"
  exit 0
fi
source "$root/tests/windows/wine-env.sh"
work=$(mktemp -d)
XVFB_PID=
cleanup() {
  # A stand-in browser still running ends when its stop file appears.
  touch "$work/stop"
  rm -rf "$work"
  wineserver -k 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
start_x_server
start_wine_server
