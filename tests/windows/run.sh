#!/usr/bin/env bash
# The Windows tests under Wine: the core's unit tests built for Windows, and
# lpr-convert.exe against the Linux lpr-convert.
# Usage: tests/windows/run.sh BUILD_FOLDER   (after make build windows-build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
export WINDOWS_BUILD="$build/windows"
source "$here/wine-env.sh"

wineserver -p
trap 'wineserver -k || true' EXIT
(cd "$WINDOWS_BUILD/cmake" && ctest --output-on-failure -j "$(nproc)")
wineserver -k || true
trap - EXIT
"$here/convert_test.sh" "$build/bin/lpr-convert" "$WINDOWS_BUILD/lpr-convert.exe"
