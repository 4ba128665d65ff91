#!/usr/bin/env bash
# lpr-convert.exe under Wine against the Linux lpr-convert on every committed
# fixture: the same exit status, the same messages and byte-identical output
# (standard output, --json, and the file written under the default name,
# non-ASCII names included); and the save that cannot replace its target
# leaves the old file whole.
# Usage: tests/windows/convert_test.sh LINUX_LPR_CONVERT WINDOWS_LPR_CONVERT_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../fixtures"
linux=$(realpath "$1")
windows=$(realpath "$2")
source "$here/wine-env.sh"

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"; wineserver -k || true' EXIT
# One Wine server for all the runs, instead of one started per run.
start_wine_server
failures=0
checked=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs one converter in folder $1 with the remaining arguments; leaves
# out, err and status in that folder.
run() {
  local folder=$1 program=$2
  shift 2
  local status=0
  if [[ "$program" == *.exe ]]; then
    (cd "$folder" && wine "$program" "$@" >out 2>err) || status=$?
    # Status 1 always comes with its message: one with nothing at all said is
    # a start that Wine, loaded, did not make. The run is made once more.
    if [[ $status == 1 && ! -s "$folder/out" && ! -s "$folder/err" ]]; then
      echo "note: $program $* ended with status 1 and said nothing; run again" >&2
      status=0
      (cd "$folder" && wine "$program" "$@" >out 2>err) || status=$?
    fi
  else
    (cd "$folder" && "$program" "$@" >out 2>err) || status=$?
  fi
  echo "$status" >"$folder/status"
}

# The same run under both converters, compared: status, stdout, stderr and
# the one file named in $3, if any (relative to the run's folder).
same_run() {
  local label=$1 input=$2 written=$3
  shift 3
  for side in linux windows; do
    rm -rf "$work/$side" && mkdir -p "$work/$side"
    cp "$input" "$work/$side/"
  done
  run "$work/linux" "$linux" "$@"
  run "$work/windows" "$windows" "$@"
  checked=$((checked + 1))
  local files=(status out err)
  [[ -n "$written" ]] && files+=("$written")
  for file in "${files[@]}"; do
    if ! cmp -s "$work/linux/$file" "$work/windows/$file"; then
      fail "$label: $file differs"
      diff <(od -c "$work/linux/$file" 2>&1 | head -20) <(od -c "$work/windows/$file" 2>&1 | head -20) >&2 || true
    fi
  done
}

for input in "$fixtures"/csv/* "$fixtures"/xls/* "$fixtures"/xlsx/*; do
  name=$(basename "$input")
  same_run "$name -o -" "$input" "" -o - "$name"
  same_run "$name --json" "$input" "" --json "$name"
done

# Names outside ASCII, in the input and in the default output name.
for name in "plantilla ñandú.xlsx" "车牌 €uro.xls" "Ölmühle – März.csv"; do
  case "$name" in
    *.xlsx) source_file="$fixtures/xlsx/template_by_libreoffice.xlsx" ;;
    *.xls) source_file="$fixtures/xls/xlwt_template.xls" ;;
    *) source_file="$fixtures/csv/template_with_warnings.csv" ;;
  esac
  cp "$source_file" "$work/$name"
  # A CSV template is never the default output: its CSV goes beside it.
  case "$name" in
    *.csv) default_output="${name%.*} (sistema).csv" ;;
    *) default_output="${name%.*}.csv" ;;
  esac
  same_run "$name" "$work/$name" "$default_output" "$name"
  [[ -s "$work/windows/$default_output" ]] || fail "$name: no output under the default name"
  same_run "$name -o" "$work/$name" "salida ç.csv" -o "salida ç.csv" "$name"
done

# A target that cannot be replaced (read-only, or a folder) is left whole,
# the run fails with status 5, and no temporary file stays behind.
template="$fixtures/xlsx/template_by_libreoffice.xlsx"
rm -rf "$work/refuse" && mkdir -p "$work/refuse"
cp "$template" "$work/refuse/in.xlsx"
printf 'old content\r\n' >"$work/refuse/locked.csv"
chmod a-w "$work/refuse/locked.csv"
mkdir "$work/refuse/folder.csv"
for target in locked.csv folder.csv; do
  run "$work/refuse" "$windows" -o "$target" in.xlsx
  checked=$((checked + 1))
  [[ $(cat "$work/refuse/status") == 5 ]] || fail "$target: status $(cat "$work/refuse/status"), expected 5"
  grep -q "No se pudo guardar el archivo \"$target\": .* (os error [0-9]*)" "$work/refuse/err" ||
    fail "$target: message was: $(cat "$work/refuse/err")"
done
[[ "$(cat "$work/refuse/locked.csv")" == $'old content\r' ]] || fail "the read-only target was changed"
[[ -z "$(ls -A "$work/refuse/folder.csv")" ]] || fail "the folder target was filled"
leftovers=$(find "$work/refuse" -name '.*tmp-*')
[[ -z "$leftovers" ]] || fail "temporary files left: $leftovers"

# A missing input: status 1 and the system's own text with its code.
run "$work/refuse" "$windows" missing.xlsx
checked=$((checked + 1))
[[ $(cat "$work/refuse/status") == 1 ]] || fail "missing input: status $(cat "$work/refuse/status")"
grep -q '^No se pudo leer el archivo "missing.xlsx": .* (os error 2)$' "$work/refuse/err" ||
  fail "missing input: message was: $(cat "$work/refuse/err")"

if [[ $failures -gt 0 ]]; then
  echo "lpr-convert.exe: $failures of $checked checks failed" >&2
  exit 1
fi
echo "lpr-convert.exe: $checked runs match the Linux build"
