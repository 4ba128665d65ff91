#!/usr/bin/env bash
# The loopback server of quorel-lpr.exe under Wine, under the probes of a
# hostile local client (bench/windows_server_probe.py), with the stand-in
# browser of the Windows tests registered as Edge.
# Part of `make bench` once `make windows-build` has run.
# Usage: bench/windows_server.sh [probe...]   (all probes by default)
set -euo pipefail
source "$(dirname "$0")/windows/wine_bench.sh" bench/windows_server.sh
register_as_edge "$stand_in"
# The floor beside the program: the least a server can do under the same burst.
export LPR_ACCEPT_FLOOR=$work/accept-floor.exe
x86_64-w64-mingw32-gcc-posix -O2 -static -o "$LPR_ACCEPT_FLOOR" "$root/bench/windows/accept_floor.c" -lws2_32
/usr/bin/python3 "$root/bench/windows_server_probe.py" "$program" "$work" "$@"
