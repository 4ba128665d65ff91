#!/usr/bin/env bash
# The Windows tests under Wine: the core's unit tests built for Windows,
# lpr-convert.exe against the Linux lpr-convert, and quorel-lpr.exe installed
# by its installer with a stand-in browser, then used through Chromium and
# Wine's own dialogs.
# Usage: tests/windows/run.sh BUILD_FOLDER   (after make build windows-build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
export WINDOWS_BUILD="$build/windows"
source "$here/wine-env.sh"

echo "== Windows unit tests (Wine)"
start_wine_server
trap 'wineserver -k || true' EXIT
# A program that Wine fails to start under a loaded machine (seen once: no
# output at all, right after the prefix was made) is run a second time; a
# test that fails on its own fails both runs.
(cd "$WINDOWS_BUILD/cmake" && ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)")
wineserver -k || true
trap - EXIT
echo "== lpr-convert.exe against lpr-convert (Wine)"
"$here/convert_test.sh" "$build/bin/lpr-convert" "$WINDOWS_BUILD/lpr-convert.exe"
echo "== quorel-lpr.exe, installed (Wine)"
"$here/desktop_test.sh" "$WINDOWS_BUILD" "$build/bin/lpr-convert"
