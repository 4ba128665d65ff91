#!/usr/bin/env bash
# Starts the desktop program when it is built, else shows the converter's usage.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -x build/bin/quorel-lpr ]]; then
  exec build/bin/quorel-lpr
fi
build/bin/lpr-convert --help || true
