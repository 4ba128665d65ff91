#!/usr/bin/env bash
# The Linux package end to end: its contents and control fields, then
# installed with apt-get as a user would, the installed lpr-convert on the
# fixtures and the installed desktop program in a real window (Xvfb).
# The package is removed again at the end, unless it was installed before.
# Usage: tests/package/run.sh BUILD_FOLDER   (as root, after make package)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath "${1:-$root/build}")

shopt -s nullglob
packages=("$build"/quorel-lpr_*.deb)
[[ ${#packages[@]} -eq 1 ]] || { echo "tests/package: expected one $build/quorel-lpr_*.deb (run make package)" >&2; exit 1; }
package=${packages[0]}
version=$(sed -n 's/^project(QuorelLPR VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

echo "== package contents: $(basename "$package"), $(stat -c %s "$package") bytes"
field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Package) == quorel-lpr ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), the project is $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Description | head -1) == "Convierte la plantilla LPR (XLSX) al CSV del sistema y permite editar matrículas" ]] ||
  fail "Description: $(field Description | head -1)"
for runtime in libgtk-3-0 libwebkit2gtk-4.1-0 libsoup-3.0-0 libbrotli1 libstdc++6; do
  [[ ", $(field Depends)" == *", $runtime "* ]] || fail "Depends lacks $runtime: $(field Depends)"
done
expected_files="./usr/bin/lpr-convert
./usr/bin/quorel-lpr
./usr/lib/quorel-lpr/libquorel-lpr-web-process.so
./usr/share/applications/com.quorel.lpr.desktop
./usr/share/icons/hicolor/128x128/apps/com.quorel.lpr.png
./usr/share/icons/hicolor/16x16/apps/com.quorel.lpr.png
./usr/share/icons/hicolor/256x256/apps/com.quorel.lpr.png
./usr/share/icons/hicolor/32x32/apps/com.quorel.lpr.png"
files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sort)
[[ "$files" == "$expected_files" ]] || fail "files in the package:"$'\n'"$files"

echo "== apt-get install ./$(basename "$package")"
installed_before=no
[[ $(dpkg-query -W -f='${Status}' quorel-lpr 2>/dev/null || true) == "install ok installed" ]] && installed_before=yes
work=$(mktemp -d)
remove_package() {
  cd / && rm -rf "$work"
  if [[ $installed_before == no ]]; then
    echo "== apt-get remove quorel-lpr"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=120 quorel-lpr >/dev/null
  fi
}
trap remove_package EXIT
# The runtime libraries are on every machine that builds the program; the
# recommended xdg-utils is left out so that the test downloads nothing.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall --no-install-recommends \
  -o DPkg::Lock::Timeout=120 "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
[[ $(dpkg-query -W -f='${Status} ${Version}' quorel-lpr) == "install ok installed $version" ]] ||
  fail "not installed: $(dpkg-query -W -f='${Status} ${Version}' quorel-lpr)"
for program in lpr-convert quorel-lpr; do
  [[ $(command -v "$program") == "/usr/bin/$program" ]] || fail "$program is found at '$(command -v "$program")'"
done

echo "== the installed lpr-convert"
# The page's export of the same template, byte for byte.
cd "$work"
if ! /usr/bin/lpr-convert -o - "$root/ui/tests/fixtures/plantilla.csv" >plantilla.out 2>plantilla.err; then
  fail "lpr-convert plantilla.csv: $(cat plantilla.err)"
fi
cmp -s plantilla.out "$root/ui/tests/fixtures/plantilla.expected.csv" || fail "lpr-convert plantilla.csv: output differs"
# Workbooks from two writers, under their default output names in the
# current folder: the same files as the build's own converter writes.
for fixture in xlsx/template_by_libreoffice.xlsx xls/xlwt_template.xls; do
  name=$(basename "$fixture")
  mkdir -p installed built
  (cd installed && /usr/bin/lpr-convert "$root/tests/fixtures/$fixture" 2>err) || fail "lpr-convert $name: $(cat installed/err)"
  (cd built && "$build/bin/lpr-convert" "$root/tests/fixtures/$fixture" 2>err) || fail "build's lpr-convert $name failed"
  [[ -s "installed/${name%.*}.csv" ]] || fail "lpr-convert $name wrote no ${name%.*}.csv"
  cmp -s "installed/${name%.*}.csv" "built/${name%.*}.csv" || fail "lpr-convert $name: output differs from the build's"
  cmp -s installed/err built/err || fail "lpr-convert $name: messages differ from the build's"
  rm -rf installed built
done

echo "== the desktop entry"
entry=/usr/share/applications/com.quorel.lpr.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
fi
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ $(command -v "${exec_line%% *}") == /usr/bin/quorel-lpr ]] || fail "Exec=$exec_line does not start /usr/bin/quorel-lpr"
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16x16 32x32 128x128 256x256; do
  [[ $(file -b "/usr/share/icons/hicolor/$size/apps/$icon.png") == "PNG image data, ${size/x/ x }, "* ]] ||
    fail "the $size icon $icon.png is missing or of another size"
done

echo "== the installed quorel-lpr under Xvfb"
LPR_PROGRAM=/usr/bin/quorel-lpr LPR_DESKTOP_ENTRY=$entry \
  /usr/bin/python3 -W ignore::ResourceWarning "$here/installed_window_test.py" -v || fail "the installed program's window"

if [[ $failures -gt 0 ]]; then
  echo "package: $failures checks failed" >&2
  exit 1
fi
echo "package: the installed programs work"
