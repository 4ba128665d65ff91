#!/usr/bin/python3
"""Writes the small inputs that expand far beyond their size when read, for
the reader memory benchmark (bench/reader_memory.sh):

  shared_1000_cells.xlsx   ~3 KB: 1,000 cells, all the same 1 MiB shared string
  shared_500_plates.xlsx   ~5 KB: 500 plate rows whose owner is that string
  sst_20000_cells.xls      20,000 cells repeating one 65,535-character string
  blank_lines.csv          60 MB of blank lines

Usage: bench/make_amplification_inputs.py [FOLDER]
FOLDER defaults to $LPR_BENCH_DATA or build/bench-data. Existing files are kept."""

import os
import sys
import zipfile

import struct

import xlwt
import xlwt.BIFFRecords


def upack2_full_length(text, encoding="ascii"):
    # xlwt stops at Excel's 32,767 characters; BIFF8's character count is
    # 16 bits, and a file may hold up to 65,535 in one string.
    return struct.pack("<HB", len(text), 0) + text.encode("latin1")

ROOT_RELS = ('<Relationships><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = '<workbook><sheets><sheet name="Matriculas" sheetId="1" r:id="rId1"/></sheets></workbook>'
WORKBOOK_RELS = ('<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>'
                 '<Relationship Id="rId2" Type="x/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
MIB = 1 << 20


def write_xlsx(path, rows_xml):
    strings = '<sst count="1" uniqueCount="1"><si><t>' + "A" * MIB + '</t></si></sst>'
    sheet = '<worksheet><sheetData>' + rows_xml + '</sheetData></worksheet>'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        z.writestr("xl/sharedStrings.xml", strings)


def shared_1000_cells(path):
    # 100 rows of 10 cells, every one the shared string 0.
    rows = "".join('<row>' + '<c t="s"><v>0</v></c>' * 10 + '</row>' for _ in range(100))
    write_xlsx(path, rows)


def shared_500_plates(path):
    # Template rows: plate, card, then the 1 MiB owner.
    rows = "".join(f'<row><c t="inlineStr"><is><t>P{i:04d}</t></is></c><c><v>{i}</v></c><c t="s"><v>0</v></c></row>'
                   for i in range(500))
    write_xlsx(path, rows)


def sst_20000_cells(path):
    xlwt.BIFFRecords.upack2 = upack2_full_length
    workbook = xlwt.Workbook()
    sheet = workbook.add_sheet("Matriculas")
    text = "B" * 65535
    for i in range(20000):
        sheet.write(i // 10, i % 10, text)
    workbook.save(path)


def blank_lines(path):
    with open(path, "wb") as f:
        f.write(b"\n" * (60 * 1000 * 1000))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("LPR_BENCH_DATA", "build/bench-data")
    os.makedirs(folder, exist_ok=True)
    for name, make in [("shared_1000_cells.xlsx", shared_1000_cells), ("shared_500_plates.xlsx", shared_500_plates),
                       ("sst_20000_cells.xls", sst_20000_cells), ("blank_lines.csv", blank_lines)]:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            continue
        print(f"writing {path}", file=sys.stderr)
        make(path + ".part")
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
