#!/usr/bin/env bash
# Serves a built page (default build/page) on 127.0.0.1 and prints its address.
# Usage: ui/serve.sh [PAGE_DIR] [PORT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
page=$(cd "${1:-$here/../build/page}" && pwd)
exec node "$here/tests/static-server.mjs" "$page" "${2:-0}"
