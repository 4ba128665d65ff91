#!/usr/bin/env bash
# Installs the Debian packages a task needs, and nothing when all are present.
# Usage: tools/install-deps.sh GROUP...   (groups: build, test, package, bench, windows, fixtures)
set -euo pipefail

declare -A groups
# Native build of the core, the converter and the desktop program (whose
# browser shell, for a machine without a display, is Boost's header-only
# HTTP server).
groups[build]="cmake g++ make pkg-config libfmt-dev libfast-float-dev
  emscripten node-acorn nodejs
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev brotli libboost1.74-dev"
# Everything the test suites run: unit tests, fuzz smoke runs, the page in
# headless Chromium, the desktop program in a real X server with screenshots
# of the whole screen (xwd, turned into PNG by netpbm) and window-manager
# requests sent as X client messages (python3-xlib), and the installed
# Linux package (the desktop entry's validator).
groups[test]="libgtest-dev libgmock-dev googletest zlib1g-dev clang libclang-rt-14-dev
  chromium xvfb xauth webkit2gtk-driver xdotool xclip x11-utils x11-apps netpbm python3 python3-xlib libgl1-mesa-dri unzip
  desktop-file-utils file"
# The Linux package: dpkg-shlibdeps finds the runtime packages it depends on.
groups[package]="dpkg-dev"
# Benchmarks and the peers they are measured against.
groups[bench]="libbenchmark-dev python3-openpyxl python3-xlsxwriter python3-xlwt
  python3-xlrd xlsx2csv unzip time hyperfine gnumeric python3-odf python3-pandas"
# The Windows programs: the mingw-w64 cross compiler, zlib and GoogleTest
# (from source) for the Windows unit tests, Boost's header-only HTTP server
# (also the Linux build's), the installer builder, and Wine (and curl) to run and test them.
groups[windows]="g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest libboost1.74-dev
  nsis wine wine64 curl"
# Writers of the committed spreadsheet fixtures (only to regenerate them).
groups[fixtures]="python3-openpyxl python3-xlsxwriter python3-xlwt python3-odf gnumeric
  libreoffice-calc-nogui"

wanted=()
for group in "$@"; do
  [[ -n "${groups[$group]:-}" ]] || { echo "unknown group: $group" >&2; exit 2; }
  for package in ${groups[$group]}; do wanted+=("$package"); done
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
# Some Node.js packages bring npm with them; Debian's own needs its npm package.
if [[ " ${wanted[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
