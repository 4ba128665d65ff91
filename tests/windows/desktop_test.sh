#!/usr/bin/env bash
# quorel-lpr.exe under Wine, installed by its own installer (/S) when one is
# there: a stand-in browser registered under Edge's App Paths key records its
# command line (which must carry the start page's path, never the secret)
# and the address that start page leads to, and stays alive; the start
# page goes once the page is served; the page and the bridge are
# then checked over HTTP — the page's files, a save and a read through the
# bridge, and the bridge's refusals (no secret, a wrong one, a foreign
# Origin or Host: refused, no file touched; a path outside the page: 404).
# Then as a user: the address opened in Chromium, a template imported
# through Wine's open dialog, edited, and exported through its save dialog,
# each dialog cancelled once first (user_flow.mjs), all on an X server of
# the test's own (Xvfb).
# Ending the stand-in ends the program and removes its profile folder; the
# profile folder and start page an earlier run left behind are removed at
# start; the uninstaller (/S) removes what the installer put there.
# Usage: tests/windows/desktop_test.sh WINDOWS_BUILD_FOLDER [LINUX_LPR_CONVERT]
#   (screens of the user's way through it are kept in WINDOWS_BUILD_FOLDER/screenshots)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
WINDOWS_BUILD=$(realpath "$1")
export WINDOWS_BUILD
linux_convert=$(realpath "${2:-$WINDOWS_BUILD/../bin/lpr-convert}")
source "$here/wine-env.sh"

stand_in="$WINDOWS_BUILD/cmake/host/windows/lpr-stand-in-browser.exe"
installer=$(ls "$WINDOWS_BUILD"/QuorelLPR-*-setup.exe 2>/dev/null | head -1 || true)
work=$(mktemp -d)
program_pid=
XVFB_PID=
cleanup() {
  touch "$work/stop"
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  rm -rf "$work"
  wineserver -k 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
windows_path() { winepath -w "$1" 2>/dev/null; }
json_text() { python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$1"; }

# Wine draws its dialogs, and Chromium its window, on an X server of our own.
start_x_server
start_wine_server
if [[ -n "$installer" ]]; then
  wine "$installer" /S
  program=$(find "$WINEPREFIX/drive_c/users" -path '*Quorel LPR*' -name quorel-lpr.exe | head -1)
  [[ -f "$program" ]] || { echo "FAIL: the installer left no quorel-lpr.exe" >&2; exit 1; }
  folder=$(dirname "$program")
  for file in lpr-convert.exe uninstall.exe; do [[ -f "$folder/$file" ]] || fail "the installer left no $file"; done
  find "$WINEPREFIX/drive_c/users" -path '*Start Menu*' -name 'Quorel LPR.lnk' | grep -q . ||
    fail "the installer made no Start-menu entry"
else
  program="$WINDOWS_BUILD/quorel-lpr.exe"
fi

register_as_edge "$stand_in"
# No recovery files of an earlier test run: those this run makes are checked.
find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Quorel LPR/recovery-copy*' -delete
# What a run that crashed leaves behind, from a process long gone.
temporary=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
mkdir -p "$temporary/QuorelLPR-4000000-0123456789abcdef/Default"
echo old >"$temporary/quorel-lpr-4000000-0123456789abcdef.html"
export LPR_STAND_IN_LOG="$work/command-line" LPR_STAND_IN_STOP="$work/stop"
(wine "$program"; echo $? >"$work/exit-status") &
program_pid=$!
for _ in $(seq 120); do [[ -f "$work/command-line" ]] && break; sleep 0.5; done
[[ -f "$work/command-line" ]] || { echo "FAIL: the browser was never started" >&2; exit 1; }
line=$(cat "$work/command-line")
command_line=$(head -1 <<<"$line")
for expected in '"--app=file:///' '--window-size=1280,800' '--no-first-run' '"--user-data-dir='; do
  [[ "$command_line" == *"$expected"* ]] || fail "browser command line lacks $expected: $command_line"
done
! grep -q '[0-9a-f]\{64\}' <<<"$command_line" || fail "the browser's command line carries the secret: $command_line"
start_page=$(winepath -u "$(sed -n 's/.*"--app=file:\/\/\/\([^"]*\)".*/\1/p' <<<"$command_line" | python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.stdin.read().strip()))')" 2>/dev/null)
[[ -f "$start_page" ]] || fail "no start page at $start_page"
address=$(sed -n 's/^address //p' <<<"$line" | grep -o 'http://127\.0\.0\.1:[0-9]*/index\.html?opened=[0-9a-f]*#[0-9a-f]*' || true)
origin=${address%%/index.html*}
secret=${address##*#}
port=${origin##*:}
[[ ${#secret} == 64 ]] || fail "the secret is ${#secret} hexadecimal digits, not 64"
profile=$(sed -n 's/.*"--user-data-dir=\([^"]*\)".*/\1/p' <<<"$line")
profile_unix=$(winepath -u "$profile" 2>/dev/null)
[[ -d "$profile_unix" ]] || fail "no profile folder at $profile"
[[ "$(basename "$profile_unix")" =~ ^QuorelLPR-[0-9]+-[0-9a-f]{16}$ ]] || fail "profile folder named $profile"
[[ ! -e "$temporary/QuorelLPR-4000000-0123456789abcdef" ]] || fail "an earlier run's profile folder was left"
[[ ! -e "$temporary/quorel-lpr-4000000-0123456789abcdef.html" ]] || fail "an earlier run's start page was left"

status_of() { curl -s -o "$work/body" -D "$work/headers" -w '%{http_code}' "$@"; }
# A bridge call as the page makes it, or with one header ("Name: value")
# in place of the page's.
call() {
  local json=$1 replaced=${2:-}
  local headers=(-H "Origin: $origin" -H "X-Lpr-Secret: $secret" -H 'Content-Type: application/json')
  if [[ -n "$replaced" ]]; then
    local name=${replaced%%:*} kept=() index
    for ((index = 0; index < ${#headers[@]}; index += 2)); do
      [[ "${headers[index + 1]}" == "$name:"* ]] || kept+=(-H "${headers[index + 1]}")
    done
    headers=("${kept[@]}" -H "$replaced")
  fi
  status_of -X POST "${headers[@]}" --data-binary "$json" "$origin/lpr-host/call"
}
# A call that sends content: the bytes as the body, the call in its header.
content_call() {
  status_of -X POST -H "Origin: $origin" -H "X-Lpr-Secret: $secret" -H "X-Lpr-Call: $1" \
    -H 'Content-Type: application/octet-stream' --data-binary "$2" "$origin/lpr-host/call"
}
expect() { [[ "$2" == "$3" ]] || fail "$1: got $2, expected $3"; }

expect "index.html" "$(status_of --compressed "$origin/index.html")" 200
grep -q '<script src="/lpr-host/bridge.js"></script>' "$work/body" || fail "index.html has no bridge script"
# Another local client fetching the page leaves the start page to the
# browser; the address the start page leads to takes it away.
[[ -e "$start_page" ]] || fail "the start page went when another client fetched the page"
start_target=${address%%#*}
expect "the start page's address" "$(status_of --compressed "$start_target")" 200
[[ ! -e "$start_page" ]] || fail "the start page is still there once the page was served"
# A client that takes no Brotli gets the same page whole.
expect "index.html, no Brotli" "$(status_of "$origin/index.html")" 200
grep -qi '^Content-Encoding' "$work/headers" && fail "index.html sent encoded to a client without Brotli"
grep -q '<script src="/lpr-host/bridge.js"></script>' "$work/body" || fail "index.html, no Brotli: not the page"
for asset in $(grep -o '/assets/[^"]*\.\(js\|wasm\|css\)' "$work/body" | sort -u); do
  expect "$asset, no Brotli" "$(status_of "$origin$asset")" 200
done
# Refused on its headers, whatever the body announced.
expect "a gibibyte under a foreign Host" \
  "$(status_of -X POST -H "Host: evil.example" -H "Content-Length: 1073741824" --max-time 5 "$origin/lpr-host/call")" 403
grep -qi '^X-Content-Type-Options: nosniff' "$work/headers" || fail "no nosniff header"
grep -qi '^Cache-Control: no-store' "$work/headers" || fail "no no-store header"
grep -qi "^Content-Security-Policy: default-src 'self'" "$work/headers" || fail "no Content-Security-Policy"
expect "bridge script" "$(status_of "$origin/lpr-host/bridge.js")" 200
expect "a path outside the page" "$(status_of --path-as-is "$origin/../windows/win.ini")" 404
expect "a path outside the page" "$(status_of "$origin/C:/windows/win.ini")" 404

target="$work/saved ñ.csv"
write_call="{\"command\":\"write_file_text\",\"args\":{\"path\":$(json_text "$(windows_path "$target")"),\"contents\":\"a,b\\r\\nñ\\r\\n\"}}"
wrong=${secret:0:63}$([[ ${secret:63} == 0 ]] && echo 1 || echo 0)
for refused in "X-Lpr-Secret:" "X-Lpr-Secret: $wrong" "X-Lpr-Secret: ${secret:0:63}" "Origin: http://evil.example" \
               "Origin: http://127.0.0.1:1" "Host: evil.example:$port" "Host: localhost:$port"; do
  expect "bridge call with '$refused'" "$(call "$write_call" "$refused")" 403
  [[ ! -e "$target" ]] || fail "bridge call with '$refused' wrote the file"
done
expect "save through the bridge" "$(call "$write_call")" 200
[[ "$(od -An -c "$target" | tr -s ' ')" == " a , b \r \n 303 261 \r \n" ]] || fail "saved bytes: $(od -An -c "$target")"
expect "read through the bridge" \
  "$(call "{\"command\":\"read_file_bytes\",\"args\":{\"path\":$(json_text "$(windows_path "$target")")}}")" 200
cmp -s "$work/body" "$target" || fail "read_file_bytes did not give the file's bytes"
grep -qi '^Content-Type: application/octet-stream' "$work/headers" || fail "bytes not sent as octet-stream"
expect "read of a missing file" "$(call '{"command":"read_file_bytes","args":{"path":"C:\\nothere.csv"}}')" 422
grep -q '^No se pudo leer el archivo: .* (os error 2)$' "$work/body" || fail "read failure text: $(cat "$work/body")"

# The recovery copy through the bridge: sent in pieces, kept whole in the
# user's local application data under the run's own name beside the run's
# lock file, read back as bytes, removed; the lock file stays to the end.
recovery_files() { find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Quorel LPR/recovery-copy*'; }
recovery_copy() { recovery_files | grep -E '/recovery-copy-[0-9a-f]{16}\.txt$' || true; }
expect "recovery piece" "$(content_call '{"command":"recovery_write","args":{"first":true,"last":false}}' 'uno ')" 200
expect "recovery save" "$(content_call '{"command":"recovery_write","args":{"first":false,"last":true}}' $'año\n')" 200
kept=$(recovery_copy)
[[ -n "$kept" && "$(cat "$kept")" == "uno año" ]] || fail "recovery copy: ${kept:-none}"
expect "recovery read" "$(call '{"command":"recovery_read","args":{}}')" 200
cmp -s "$work/body" "$kept" || fail "recovery_read did not give the copy's bytes"
expect "recovery remove" "$(call '{"command":"recovery_remove","args":{}}')" 200
[[ -z "$(recovery_copy)" ]] || fail "recovery_remove left the copy"
[[ "$(recovery_files)" == "${kept%.txt}.lock" ]] || fail "the run's lock file: $(recovery_files)"
expect "recovery read of none" "$(call '{"command":"recovery_read","args":{}}')" 200
[[ "$(cat "$work/body")" == "null" ]] || fail "recovery_read without a copy: $(cat "$work/body")"

# The user's way: the recorded address in Chromium, a template (under a
# name with an accent) through the open dialog, one owner changed, the list
# through the save dialog; the file saved is the Linux converter's output
# for the same template with the same change.
ui=$(cd "$here/../../ui" && pwd)
if [[ ! -d "$ui/node_modules/playwright-core" ]]; then (cd "$ui" && npm ci --no-audit --no-fund); fi
fixture="$work/Plantilla año.xlsx"
cp "$here/../fixtures/xlsx/template_by_libreoffice.xlsx" "$fixture"
if ! "$linux_convert" --json "$fixture" >"$work/rows.json" || ! "$linux_convert" -o "$work/expected.csv" "$fixture" 2>/dev/null; then
  echo "FAIL: $linux_convert could not read the template" >&2
  exit 1
fi
saved="$work/exportada ñ.csv"
/usr/bin/python3 -c '
import json, sys
keys = ["address", "fixture", "fixtureName", "rows", "expected", "target", "saved", "defaultName", "shots"]
config = dict(zip(keys, sys.argv[2:]))
config["rows"] = json.load(open(config["rows"], encoding="utf-8"))["rows"]  # --json: {"report", "rows"}
json.dump(config, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False)
' "$work/flow.json" "$address" "$(windows_path "$fixture")" "$(basename "$fixture")" "$work/rows.json" \
  "$work/expected.csv" "$(windows_path "$saved")" "$saved" "Plantilla año.csv" "$WINDOWS_BUILD/screenshots"
flow_started=$(date +%s)
node "$here/user_flow.mjs" "$work/flow.json" || fail "the user's way through the program (screens in $WINDOWS_BUILD/screenshots)"
echo "user flow: $(($(date +%s) - flow_started)) s"

# Ending the browser ends the program, which removes the profile folder.
touch "$work/stop"
for _ in $(seq 60); do [[ -f "$work/exit-status" ]] && break; sleep 0.5; done
[[ -f "$work/exit-status" ]] || fail "the program did not end with its browser"
[[ ! -e "$profile_unix" ]] || fail "the profile folder $profile was left behind"
[[ -z "$(recovery_files)" ]] || fail "the exported list, or the normal end, left $(recovery_files)"

if [[ -n "$installer" ]]; then
  # The uninstaller runs on as a copy of itself, so its end is waited for.
  wine "$(dirname "$program")/uninstall.exe" /S
  for _ in $(seq 40); do [[ -e "$(dirname "$program")" ]] || break; sleep 0.5; done
  [[ ! -e "$(dirname "$program")" ]] || fail "the uninstaller left $(dirname "$program")"
  ! find "$WINEPREFIX/drive_c/users" -path '*Start Menu*' -name 'Quorel LPR.lnk' | grep -q . ||
    fail "the uninstaller left the Start-menu entry"
fi
if [[ $failures -gt 0 ]]; then
  echo "quorel-lpr.exe: $failures checks failed" >&2
  exit 1
fi
echo "quorel-lpr.exe: page, bridge rules and browser lifetime as expected${installer:+ (installed by $(basename "$installer"))}"
