#!/usr/bin/env bash
# The loopback server of the program without a display, under the probes of
# a hostile local client (bench/server_probe.py), against build/bin/quorel-lpr.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${LPR_PROGRAM:-build/bin/quorel-lpr}
[[ -x "$program" ]] || { echo "bench/server.sh: $program is missing (run make build first)"; exit 0; }
/usr/bin/python3 bench/server_probe.py "$program"
