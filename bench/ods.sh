#!/usr/bin/env bash
# End-to-end .ods conversion speed and memory: build/bin/lpr-convert on a
# 100,000-row plate template (bench/make_templates.py) saved by LibreOffice as
# .ods, against the same rows as .xlsx, and against peers that read .ods:
# Gnumeric's ssconvert and pandas with odfpy, each writing CSV. Then a hostile
# .ods that repeats a 1 MiB cell 1,000,000 times: its peak memory.
# Medians from hyperfine; peak memory from GNU time. Targets: the .ods at most
# 2x the .xlsx time; the hostile file under 300 MB peak, or refused under it.
# LPR_CONVERT overrides the program, BENCH_ROWS the size.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${LPR_BENCH_DATA:-build/bench-data}
convert=${LPR_CONVERT:-build/bin/lpr-convert}
rows=${BENCH_ROWS:-100000}
python=/usr/bin/python3
mkdir -p "$data"
"$python" bench/make_templates.py "$data" "$rows"
[[ -x "$convert" ]] || { echo "missing $convert: run make native" >&2; exit 1; }
xlsx="$data/template_$rows.xlsx"
ods="$data/template_$rows.ods"
if [[ ! -f $ods || $ods -ot $xlsx ]]; then
  soffice --headless --norestore --convert-to ods --outdir "$data" "$xlsx" >/dev/null 2>&1
fi
hostile="$data/repeated_1mib_cell.ods"
"$python" - "$hostile" <<'PY'
import sys, zipfile
cell = '<table:table-cell office:value-type="string" table:number-columns-repeated="1000"><text:p>' + "A" * (1 << 20) + '</text:p></table:table-cell>'
content = ('<office:document-content><office:body><office:spreadsheet><table:table table:name="Matriculas">'
           '<table:table-row table:number-rows-repeated="1000">' + cell + '</table:table-row>'
           '</table:table></office:spreadsheet></office:body></office:document-content>')
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
    z.writestr("content.xml", content)
PY

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
pandas_csv='import sys, pandas
book = pandas.read_excel(sys.argv[1], engine="odf", sheet_name=None, header=None, dtype=str)
sheet = book["Matriculas"] if "Matriculas" in book else next(iter(book.values()))
sheet.to_csv(sys.argv[2], index=False, header=False)'

echo "== $rows rows: $(du -h "$ods" | cut -f1) .ods, $(du -h "$xlsx" | cut -f1) .xlsx" >&2
hyperfine -N --style basic --warmup 1 --runs 5 --export-json "$results/own.json" \
  -n lpr-convert-ods "$convert -o /dev/null $ods" \
  -n lpr-convert-xlsx "$convert -o /dev/null $xlsx" >&2
hyperfine --style basic --runs 1 --export-json "$results/peers.json" \
  -n ssconvert "ssconvert $ods $results/ssconvert.csv" \
  -n pandas-odfpy "$python -c '$pandas_csv' $ods /dev/null" >&2
rss() { { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
rss_ods=$(rss "$convert" -o /dev/null "$ods")
rss_xlsx=$(rss "$convert" -o /dev/null "$xlsx")
rss_ssconvert=$(rss ssconvert "$ods" "$results/ssconvert.csv")
hostile_message=$("$convert" -o /dev/null "$hostile" 2>&1 >/dev/null || true)
rss_hostile=$(rss "$convert" -o /dev/null "$hostile")

"$python" - "$results" "$rss_ods" "$rss_xlsx" "$rss_ssconvert" "$rss_hostile" "$hostile_message" "$(du -b "$hostile" | cut -f1)" <<'PY'
import json, sys
folder, rss_ods, rss_xlsx, rss_ssconvert, rss_hostile, message, hostile_size = sys.argv[1:]
def medians(name):
    with open(f"{folder}/{name}.json") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}
own, peers = medians("own"), medians("peers")
ods, xlsx = own["lpr-convert-ods"], own["lpr-convert-xlsx"]
print()
print("| input | time (median) | peak RSS |")
print("|---|---:|---:|")
print(f"| lpr-convert .ods | {ods:.3f} s | {int(rss_ods) / 1024:.0f} MB |")
print(f"| lpr-convert .xlsx | {xlsx:.3f} s | {int(rss_xlsx) / 1024:.0f} MB |")
print(f"| ssconvert .ods | {peers['ssconvert']:.2f} s | {int(rss_ssconvert) / 1024:.0f} MB |")
print(f"| pandas+odfpy .ods | {peers['pandas-odfpy']:.2f} s | |")
print(f"| hostile .ods ({int(hostile_size) / 1024:.0f} KB, 1 MiB cell x 1,000,000) | | {int(rss_hostile) / 1024:.0f} MB |")
print()
print(f".ods / .xlsx time: {ods / xlsx:.2f}x (target <= 2x); hostile file: {message.strip() or 'read'}")
failed = ods > 2 * xlsx or int(rss_hostile) / 1024 >= 300
sys.exit(1 if failed else 0)
PY
