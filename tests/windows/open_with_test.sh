#!/usr/bin/env bash
# "Abrir con" under Wine. The installer (/S) registers quorel-lpr.exe among
# the user's applications and in the "Abrir con" list of .xlsx, .xls, .ods
# and .csv, and leaves each type's default program and other programs'
# entries as they were; the uninstaller (/S) takes back only its own keys.
# Between the two, the program is started as that registration starts it,
# with the file's path as its argument (a file dropped on the program's icon
# arrives the same way): "Plantilla año.xlsx" in "Oficina Łódź\Matrículas" is
# imported at once and exported beside it under the name the save dialog
# proposes, and a missing file is reported with the program staying open
# (start_file_flow.mjs, in Chromium, on an X server of the test's own).
# Usage: tests/windows/open_with_test.sh WINDOWS_BUILD_FOLDER [LINUX_LPR_CONVERT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
WINDOWS_BUILD=$(realpath "$1")
export WINDOWS_BUILD
linux_convert=$(realpath "${2:-$WINDOWS_BUILD/../bin/lpr-convert}")
source "$here/wine-env.sh"

stand_in="$WINDOWS_BUILD/cmake/host/windows/lpr-stand-in-browser.exe"
installer=$(ls "$WINDOWS_BUILD"/QuorelLPR-*-setup.exe 2>/dev/null | head -1 || true)
[[ -f "$installer" ]] || { echo "FAIL: no installer in $WINDOWS_BUILD" >&2; exit 1; }
work=$(mktemp -d)
folder=
XVFB_PID=
cleanup() {
  touch "$work/stop"
  rm -rf "$work"
  [[ -n "$folder" ]] && rm -rf "$folder"
  wineserver -k 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
classes='HKEY_CURRENT_USER\Software\Classes'
application="$classes\\Applications\\quorel-lpr.exe"
types=(.xlsx .xls .ods .csv)

# The user's classes from one recursive query of the registry: a line for
# each key, and one of key, value name ("" for the default value) and data,
# tab-separated, for each of its text values.
read_classes() {
  wine reg query "$classes" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY_/ { key = $0; print key; next }
    /^    / {
      line = substr($0, 5)
      split(line, parts, "    ")
      name = parts[1] == "(Default)" ? "" : parts[1]
      data = substr(line, length(parts[1]) + length(parts[2]) + 9)
      print key "\t" name "\t" data
    }' >"$1"
}
# Whether the key exists in the dump; the value's data, when a name is given.
has_key() { grep -qF -x "$2" "$1"; }
# (Through the environment: awk -v would take the backslashes for escapes.)
value_of() {
  KEY=$2 NAME=$3 awk -F '\t' '$1 == ENVIRON["KEY"] && $2 == ENVIRON["NAME"] && NF == 3 { print $3; found = 1 }
                              END { exit !found }' "$1"
}
expect_value() {
  local got
  got=$(value_of "$1" "$2" "$3") || { fail "$4: no value ${3:-(default)} under $2"; return; }
  [[ "$got" == "$5" ]] || fail "$4: ${3:-(default)} under $2 is '$got', expected '$5'"
}

# Choices of the user's that were there before: a default program for .csv,
# another program in the "Abrir con" list of .xlsx.
start_x_server
start_wine_server
wine reg add "$classes\\.csv" /ve /d SomeApp.csv /f >/dev/null 2>&1
wine reg add "$classes\\.xlsx\\OpenWithList\\OtherApp.exe" /f >/dev/null 2>&1

wine "$installer" /S
program=$(find "$WINEPREFIX/drive_c/users" -path '*Quorel LPR*' -name quorel-lpr.exe | head -1)
[[ -f "$program" ]] || { echo "FAIL: the installer left no quorel-lpr.exe" >&2; exit 1; }
program_windows=$(winepath -w "$program" 2>/dev/null)
read_classes "$work/installed"
expect_value "$work/installed" "$application" FriendlyAppName "the program's name" "Quorel LPR"
expect_value "$work/installed" "$application\\DefaultIcon" "" "the program's icon" "$program_windows,0"
expect_value "$work/installed" "$application\\shell\\open\\command" "" "the open command" "\"$program_windows\" \"%1\""
for type in "${types[@]}"; do
  value_of "$work/installed" "$application\\SupportedTypes" "$type" >/dev/null || fail "$type is not a supported type"
  has_key "$work/installed" "$classes\\$type\\OpenWithList\\quorel-lpr.exe" || fail "$type does not list the program"
done
expect_value "$work/installed" "$classes\\.csv" "" "the default program of .csv" SomeApp.csv
for type in .xlsx .xls .ods; do
  ! value_of "$work/installed" "$classes\\$type" "" >/dev/null || fail "the installer gave $type a default program"
done
has_key "$work/installed" "$classes\\.xlsx\\OpenWithList\\OtherApp.exe" || fail "the installer dropped OtherApp.exe"

# Starts the program as its open command does, with the file's Windows path
# for "%1"; the stand-in browser registered as Edge records the address.
# Leaves the page's address in $address, the start page the browser was
# given (its Linux path) in $start_page and the program's process in
# $program_pid; $run names this start's files.
start_program() {
  local run=$1 file=$2
  export LPR_STAND_IN_LOG="$work/$run.command-line" LPR_STAND_IN_STOP="$work/$run.stop"
  (wine "$program_windows" "$file"; echo $? >"$work/$run.exit-status") &
  program_pid=$!
  for _ in $(seq 120); do [[ -f "$LPR_STAND_IN_LOG" ]] && break; sleep 0.5; done
  [[ -f "$LPR_STAND_IN_LOG" ]] || { echo "FAIL: $run: the browser was never started" >&2; exit 1; }
  address=$(grep -o 'http://127\.0\.0\.1:[0-9]*/index\.html?opened=[0-9a-f]*#[0-9a-f]*' "$LPR_STAND_IN_LOG" | head -1)
  [[ -n "$address" ]] || { echo "FAIL: $run: no address in $(cat "$LPR_STAND_IN_LOG")" >&2; exit 1; }
  start_page=$(winepath -u "$(sed -n '1s/.*"--app=file:\/\/\/\([^"]*\)".*/\1/p' "$LPR_STAND_IN_LOG" |
    /usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.stdin.read().strip()))')" 2>/dev/null)
  [[ -f "$start_page" ]] || { echo "FAIL: $run: no start page at $start_page" >&2; exit 1; }
}
# Ends the program by closing its browser, as a user closing the window does.
stop_program() {
  local run=$1
  touch "$work/$run.stop"
  for _ in $(seq 60); do [[ -f "$work/$run.exit-status" ]] && break; sleep 0.5; done
  [[ -f "$work/$run.exit-status" ]] || { fail "$run: the program did not end with its browser"; kill "$program_pid" || true; }
}
# The page's side of one start, the browser opened on the start page as
# Edge is; $3 holds the expected rows, or null.
check_page() {
  /usr/bin/python3 -c '
import json, pathlib, sys
rows = json.load(open(sys.argv[4], encoding="utf-8"))["rows"] if sys.argv[4] != "null" else None  # {"report", "rows"}
config = {"address": sys.argv[2], "fileName": sys.argv[3], "rows": rows, "shot": sys.argv[5],
          "savedName": sys.argv[3].rsplit(".", 1)[0] + ".csv", "startPage": sys.argv[6],
          "startPageAddress": pathlib.Path(sys.argv[6]).as_uri()}
json.dump(config, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False)
' "$work/$1.json" "$address" "$2" "$3" "$WINDOWS_BUILD/screenshots/$1.png" "$start_page"
  node "$here/start_file_flow.mjs" "$work/$1.json" || fail "$1: the page (screen in $WINDOWS_BUILD/screenshots/$1.png)"
}

ui=$(cd "$here/../../ui" && pwd)
if [[ ! -d "$ui/node_modules/playwright-core" ]]; then (cd "$ui" && npm ci --no-audit --no-fund); fi
mkdir -p "$WINDOWS_BUILD/screenshots"
register_as_edge "$stand_in"
# In the shared Documents folder, which is the prefix's own (the user's is a
# link to the Linux home). Ł lies outside the system's ANSI code page (1252):
# only the program's wide command line carries it.
folder="$WINEPREFIX/drive_c/users/Public/Documents/Oficina Łódź"
mkdir -p "$folder/Matrículas"
given="$folder/Matrículas/Plantilla año.xlsx"
cp "$here/../fixtures/xlsx/template_by_libreoffice.xlsx" "$given"
"$linux_convert" --json "$given" >"$work/rows.json" && "$linux_convert" -o "$work/expected.csv" "$given" 2>/dev/null ||
  { echo "FAIL: $linux_convert could not read $given" >&2; exit 1; }

start_program start-file "$(winepath -w "$given" 2>/dev/null)"
check_page start-file "$(basename "$given")" "$work/rows.json"
cmp -s "$folder/Matrículas/Plantilla año.csv" "$work/expected.csv" ||
  fail "the export after a start file did not save the Linux converter's CSV beside it"
stop_program start-file

start_program missing-start-file "$(winepath -w "$folder/Matrículas/no-está.xlsx" 2>/dev/null)"
check_page missing-start-file no-está.xlsx null
[[ ! -f "$work/missing-start-file.exit-status" ]] || fail "the program ended after a missing start file"
stop_program missing-start-file

# The uninstaller runs on as a copy of itself, so its end is waited for.
wine "$(dirname "$program")/uninstall.exe" /S
for _ in $(seq 40); do [[ -e "$(dirname "$program")" ]] || break; sleep 0.5; done
read_classes "$work/uninstalled"
if has_key "$work/uninstalled" "$application"; then fail "the uninstaller left $application"; fi
for type in "${types[@]}"; do
  if has_key "$work/uninstalled" "$classes\\$type\\OpenWithList\\quorel-lpr.exe"; then fail "the uninstaller left $type's entry"; fi
done
expect_value "$work/uninstalled" "$classes\\.csv" "" "the default program of .csv after uninstalling" SomeApp.csv
has_key "$work/uninstalled" "$classes\\.xlsx\\OpenWithList\\OtherApp.exe" || fail "the uninstaller dropped OtherApp.exe"
for type in .xls .ods; do
  if has_key "$work/uninstalled" "$classes\\$type"; then fail "the uninstaller left an empty $type key"; fi
done
# The seeded choices go too, so that every run starts from the same classes.
wine reg delete "$classes\\.csv" /f >/dev/null 2>&1 || true
wine reg delete "$classes\\.xlsx" /f >/dev/null 2>&1 || true

if [[ $failures -gt 0 ]]; then
  echo "Abrir con: $failures checks failed" >&2
  exit 1
fi
echo "Abrir con: registered for ${types[*]} and removed again, default programs kept; a start file imported and exported beside itself, a missing one reported"
