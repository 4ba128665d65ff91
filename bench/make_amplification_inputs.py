#!/usr/bin/python3
"""Writes the small inputs that expand far beyond their size when read, for
the reader memory benchmark (bench/reader_memory.sh):

  shared_1000_cells.xlsx   ~3 KB: 1,000 cells, all the same 1 MiB shared string
  shared_500_plates.xlsx   ~5 KB: 500 plate rows whose owner is that string
  sst_20000_cells.xls      20,000 cells repeating one 65,535-character string
  blank_lines.csv          60 MB of blank lines
  counted_spaces.ods       ~2.4 KB: 4,000 cells of 268,435,000 counted spaces each
  one_256mib_cell.ods      under 1 KB: one cell of 256 MiB less 456 bytes, mostly counted spaces
  400000_sheets.ods        ~1 MB: 400,000 empty sheets, then "Matriculas"
  400000_sheets.xlsx       400,000 sheets named in the workbook part, then "Matriculas"
  400000_sheets_no_plates.ods   400,000 sheets of one note each ("Ver hoja 2"), no plate: every one is tried
  400000_sheets_no_plates.xlsx  the same as 400,000 parts, each with its own relationship
  rows_past_last_row.ods   3 plates, 2 of them past row 1,048,576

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


ODS_MANIFEST = ('<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">'
                '<manifest:file-entry manifest:full-path="/" '
                'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/></manifest:manifest>')


def write_ods(path, tables_xml):
    content = ('<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
               'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
               'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
               + tables_xml + '</office:spreadsheet></office:body></office:document-content>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", ODS_MANIFEST)
        z.writestr("content.xml", content)


def string_cell(text):
    return '<table:table-cell office:value-type="string"><text:p>' + text + '</text:p></table:table-cell>'


def counted_spaces(path):
    cell = string_cell('<text:s text:c="268435000"/>')
    write_ods(path, '<table:table table:name="Matriculas"><table:table-row>' + cell * 4000 +
              '</table:table-row></table:table>')


def one_256mib_cell(path):
    write_ods(path, '<table:table table:name="Matriculas"><table:table-row>' +
              string_cell('1234ABC<text:s text:c="268435000"/>x') + '</table:table-row></table:table>')


def sheets_400000_ods(path):
    write_ods(path, "".join(f'<table:table table:name="S{i}"/>' for i in range(400000)) + '<table:table table:name="Matriculas"><table:table-row>'
              + string_cell("1234ABC") + '</table:table-row></table:table>')


def sheets_400000_xlsx(path):
    sheets = "".join(f'<sheet name="S{i}" sheetId="{i + 2}" r:id="rId9"/>' for i in range(400000))
    workbook = '<workbook><sheets>' + sheets + '<sheet name="Matriculas" sheetId="1" r:id="rId1"/></sheets></workbook>'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/worksheets/sheet1.xml",
                   '<worksheet><sheetData><row><c t="inlineStr"><is><t>1234ABC</t></is></c></row></sheetData></worksheet>')
        z.writestr("xl/sharedStrings.xml", '<sst/>')


def sheets_400000_no_plates_ods(path):
    note = '<table:table-row>' + string_cell("Ver hoja 2") + '</table:table-row>'
    write_ods(path, "".join(f'<table:table table:name="S{i}">{note}</table:table>' for i in range(400000)))


def sheets_400000_no_plates_xlsx(path):
    count = 400000
    sheets = "".join(f'<sheet name="S{i}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i in range(count))
    # The styles and shared strings last: found by type, not by place.
    relationships = "".join(f'<Relationship Id="rId{i + 1}" Type="x/worksheet" Target="worksheets/sheet{i + 1}.xml"/>'
                            for i in range(count))
    relationships += ('<Relationship Id="rIdS" Type="x/styles" Target="styles.xml"/>'
                      '<Relationship Id="rIdT" Type="x/sharedStrings" Target="sharedStrings.xml"/>')
    sheet = '<worksheet><sheetData><row><c t="s"><v>0</v></c></row></sheetData></worksheet>'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", '<workbook><sheets>' + sheets + '</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships>' + relationships + '</Relationships>')
        z.writestr("xl/styles.xml", '<styleSheet/>')
        z.writestr("xl/sharedStrings.xml", '<sst count="1" uniqueCount="1"><si><t>Ver hoja 2</t></si></sst>')
        for i in range(count):
            z.writestr(f"xl/worksheets/sheet{i + 1}.xml", sheet)


def rows_past_last_row(path):
    plate = '<table:table-row>' + string_cell("1234ABC") + '</table:table-row>'
    write_ods(path, '<table:table table:name="Matriculas">' + plate +
              '<table:table-row table:number-rows-repeated="1048575"><table:table-cell/></table:table-row>' +
              plate.replace("1234ABC", "5678DEF") + plate.replace("1234ABC", "9012GHI") + '</table:table>')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("LPR_BENCH_DATA", "build/bench-data")
    os.makedirs(folder, exist_ok=True)
    for name, make in [("shared_1000_cells.xlsx", shared_1000_cells), ("shared_500_plates.xlsx", shared_500_plates),
                       ("sst_20000_cells.xls", sst_20000_cells), ("blank_lines.csv", blank_lines),
                       ("counted_spaces.ods", counted_spaces), ("one_256mib_cell.ods", one_256mib_cell),
                       ("400000_sheets.ods", sheets_400000_ods), ("400000_sheets.xlsx", sheets_400000_xlsx),
                       ("400000_sheets_no_plates.ods", sheets_400000_no_plates_ods),
                       ("400000_sheets_no_plates.xlsx", sheets_400000_no_plates_xlsx),
                       ("rows_past_last_row.ods", rows_past_last_row)]:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            continue
        print(f"writing {path}", file=sys.stderr)
        make(path + ".part")
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
