#!/usr/bin/env bash
# Tests of the desktop program: unit tests of the bridge and its commands
# (built with the sanitizers in build/host-test), the program where no
# display can be opened (its loopback server, as other local users meet
# it; as root a throw-away second user is made), then the window tests of the
# built program build/bin/quorel-lpr in a real X server (Xvfb), driven
# through WebKit's WebDriver and xdotool (the core load tests preload a
# library that refuses the core's first loads). Run after `make build`.
# LPR_SCREENSHOT_DIR=dir keeps a screenshot of the screen after each window
# test; LPR_PROGRAM=path tests another build of the program. The close tests
# send the window real close requests (WM_DELETE_WINDOW).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${LPR_PROGRAM:-$root/build/bin/quorel-lpr}
[[ -x "$program" ]] || { echo "host/test.sh: $program is missing (run make build first)" >&2; exit 1; }

tests=$root/build/host-test
cmake -S . -B "$tests" -DCMAKE_BUILD_TYPE=Debug -DLPR_SANITIZE=ON -DLPR_HOST=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DLPR_BIN_DIR="$tests/bin" -DLPR_PAGE_DIR="$root/build/page" >/dev/null
cmake --build "$tests" -j "$(nproc)" --target host_bridge_test host_browser_server_test host_core_failure_command_test host_start_page_test lpr-drag-source lpr-refuse-core-loads >/dev/null

echo "== host unit tests"
for unit in "$tests"/host/host_*_test; do
  "$unit" --gtest_brief=1
done

echo "== program without a display (loopback browser shell)"
LPR_PROGRAM=$program python3 -W ignore::ResourceWarning host/tests/headless_program_test.py -v

echo "== host window tests"
# The drag-source helper is built with the sanitizers too; GTK's own
# one-time allocations are no leak of ours.
ASAN_OPTIONS=detect_leaks=0 LPR_PROGRAM=$program LPR_DRAG_SOURCE=$tests/host/lpr-drag-source \
  python3 -W ignore::ResourceWarning host/tests/window_test.py -v

echo "== host editing tests"
ASAN_OPTIONS=detect_leaks=0 LPR_PROGRAM=$program \
  python3 -W ignore::ResourceWarning host/tests/editing_window_test.py -v

echo "== host comparison tests"
ASAN_OPTIONS=detect_leaks=0 LPR_PROGRAM=$program \
  python3 -W ignore::ResourceWarning host/tests/comparison_window_test.py -v

echo "== host recovery tests"
ASAN_OPTIONS=detect_leaks=0 LPR_PROGRAM=$program \
  python3 -W ignore::ResourceWarning host/tests/recovery_window_test.py -v

echo "== host recovery store tests (another user, a full disk; as root)"
ASAN_OPTIONS=detect_leaks=0 LPR_PROGRAM=$program \
  python3 -W ignore::ResourceWarning host/tests/recovery_store_probe_test.py -v

echo "== host core load tests"
ASAN_OPTIONS=detect_leaks=0 LPR_PROGRAM=$program LPR_REFUSE_CORE_LOADS_LIBRARY=$tests/host/lpr-refuse-core-loads.so \
  python3 -W ignore::ResourceWarning host/tests/core_load_window_test.py -v

echo "== host close tests"
# Debian's Python: the close requests are X client messages (python3-xlib).
LPR_PROGRAM=$program /usr/bin/python3 -W ignore::ResourceWarning host/tests/close_window_test.py -v
