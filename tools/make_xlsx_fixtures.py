#!/usr/bin/python3
"""Writes the .xlsx test fixtures in tests/fixtures/xlsx/ with real
spreadsheet programs: openpyxl, XlsxWriter, Gnumeric's ssconvert and
LibreOffice (soffice --headless --convert-to xlsx). Each file is named for
what it shows; tests/xlsx_reader_test.cpp holds the expected tables.
Only a few cases that no program here writes (namespace prefixes, cells
without references) are put together by hand with zipfile, and say so.

Usage: tools/make_xlsx_fixtures.py [FOLDER]   (needs: tools/install-deps.sh fixtures)"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
import xlsxwriter
from openpyxl.styles import Font

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "xlsx")
HEADER = ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"]


def path(name):
    return os.path.join(OUT, name + ".xlsx")


def openpyxl_book(sheet_names):
    book = openpyxl.Workbook()
    book.active.title = sheet_names[0]
    for name in sheet_names[1:]:
        book.create_sheet(name)
    return book


def shared_and_inline_strings():
    # XlsxWriter writes shared strings (rich text as runs) in its default
    # mode and inline strings in constant-memory mode.
    book = xlsxwriter.Workbook(path("shared_strings_rich_text"))
    sheet = book.add_worksheet("Matriculas")
    bold = book.add_format({"bold": True})
    sheet.write_row(0, 0, HEADER)
    sheet.write_rich_string(1, 0, "12", bold, "34", "ABC")
    sheet.write(1, 1, "7")
    sheet.write(1, 2, "  Ana  ")
    sheet.write(2, 0, "5678DEF")
    sheet.write(2, 2, "Ana & Bob <x>")
    book.close()

    book = xlsxwriter.Workbook(path("inline_strings"), {"constant_memory": True})
    sheet = book.add_worksheet("Matriculas")
    sheet.write_row(0, 0, HEADER)
    sheet.write_row(1, 0, ["1234ABC", "7", "Ana"])
    sheet.write_row(2, 0, ["5678DEF", "", "Bob \"B\""])
    book.close()


def dates_builtin_and_custom_formats():
    book = xlsxwriter.Workbook(path("dates_builtin_and_custom_formats"))
    sheet = book.add_worksheet("Matriculas")
    moment = datetime.datetime(2024, 1, 5, 7, 8, 9)
    formats = [
        {"num_format": 14},
        {"num_format": 22},
        {"num_format": "dd/mm/yyyy hh:mm:ss"},
        {"num_format": "[$-409]dd/mm/yyyy"},
        {"num_format": "hh:mm:ss"},
        {"num_format": "[h]:mm"},
        {"num_format": "yyyy\\-mm\\-dd"},
    ]
    for column, number_format in enumerate(formats):
        sheet.write_datetime(0, column, moment, book.add_format(number_format))
    # The same serial under formats that are not dates.
    serial = 45296.297326388889
    for column, number_format in enumerate([{"num_format": "0.00"}, {"num_format": "General"}, {}]):
        sheet.write_number(1, column, serial, book.add_format(number_format) if number_format else None)
    sheet.write_number(2, 0, 45000.5)  # no style: a plain number
    book.close()


def red_bracket_format_not_a_date():
    book = xlsxwriter.Workbook(path("red_bracket_format_not_a_date"))
    sheet = book.add_worksheet("Hoja1")
    for column, code in enumerate(['[Red]0', '[DBNum1]General', '0 "días"', '0\\d', '#,##0_);[Red](#,##0)', '0.0_m']):
        sheet.write_number(0, column, 12, book.add_format({"num_format": code}))
    book.close()


def percent_and_leading_zero_formats():
    book = xlsxwriter.Workbook(path("percent_and_leading_zero_formats"))
    sheet = book.add_worksheet("Hoja1")
    sheet.write_number(0, 0, 7, book.add_format({"num_format": "0000"}))
    sheet.write_number(0, 1, 0.5, book.add_format({"num_format": "0%"}))
    sheet.write_number(0, 2, 1234567.891, book.add_format({"num_format": "#,##0.00"}))
    sheet.write_number(0, 3, 1e-7)
    sheet.write_number(0, 4, 0.1 + 0.2)
    sheet.write_number(0, 5, -25000)
    book.close()


def used_range_starts_at_b3():
    book = openpyxl_book(["Matriculas"])
    sheet = book.active
    for r, row in enumerate([HEADER, ["1234ABC", 7, "Ana"], [], ["5678DEF", 8, "Bob"]]):
        for c, value in enumerate(row):
            sheet.cell(row=3 + r, column=2 + c, value=value)
    sheet.row_dimensions[6].hidden = True  # hidden rows are read like the others
    book.save(path("used_range_starts_at_b3"))


def hidden_matriculas_sheet():
    book = openpyxl_book(["Hoja1", "Matriculas"])
    book["Hoja1"]["A1"] = "no"
    book["Matriculas"]["A1"] = "1234ABC"
    book["Matriculas"]["B1"] = 7
    book["Matriculas"].sheet_state = "hidden"
    book.save(path("hidden_matriculas_sheet"))


def lowercase_and_accented_sheet_names_not_matched():
    book = openpyxl_book(["Hoja1", "matriculas", "Matrículas"])
    book["Hoja1"]["A1"] = "first"
    book["matriculas"]["A1"] = "lower"
    book["Matrículas"]["A1"] = "accented"
    book.save(path("lowercase_and_accented_sheet_names_not_matched"))


def first_sheet_empty():
    book = openpyxl_book(["Vacía", "Datos"])
    book["Datos"]["A1"] = "1234ABC"
    book.save(path("first_sheet_empty"))


def merged_cells():
    book = openpyxl_book(["Matriculas"])
    sheet = book.active
    sheet["A1"] = "Listado"
    sheet.merge_cells("A1:C1")
    sheet["A2"] = "1234ABC"
    sheet["B2"] = 7
    sheet["C2"] = "Ana"
    book.save(path("merged_cells"))


def booleans():
    book = openpyxl_book(["Hoja1"])
    book.active.append([True, False, "true"])
    book.save(path("booleans"))


def date1904():
    book = xlsxwriter.Workbook(path("date1904"), {"date_1904": True})
    sheet = book.add_worksheet("Matriculas")
    sheet.write_datetime(0, 0, datetime.datetime(2024, 1, 5, 7, 8, 9), book.add_format({"num_format": 22}))
    sheet.write_number(0, 1, 43538.5)  # a plain number stays a number
    book.close()


def formulas_and_errors_by_libreoffice(work):
    # openpyxl writes formulas without results; LibreOffice computes and
    # stores them (t="str", numbers, t="b", t="e") when converting.
    book = openpyxl_book(["Matriculas"])
    sheet = book.active
    sheet.append(["=\"12\"&\"34AB\"", "=3+4", "=\"An\"&\"a\"", "=1=1"])
    sheet.append(["=1/0", "=NA()", "=\"x\"", "=2>3"])
    os.makedirs(os.path.join(work, "source"), exist_ok=True)
    source = os.path.join(work, "source", "formulas.xlsx")
    book.save(source)
    libreoffice_convert(source, work)
    shutil.copy(os.path.join(work, "formulas.xlsx"), path("formulas_and_errors_by_libreoffice"))


def libreoffice_convert(source, outdir, infilter=None):
    command = ["soffice", "--headless", "--norestore"]
    if infilter:
        command.append("--infilter=" + infilter)
    command += ["--convert-to", "xlsx", "--outdir", outdir, source]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def template_by_libreoffice(work):
    csv = os.path.join(work, "template_lo.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado\n")
        f.write("1234ABC,7,Ana García,2024-01-05 07:08:09,2025-01-05 07:08:09,Activa\n")
        f.write("5678DEF,0008,Bob,,,Inactiva\n")
    libreoffice_convert(csv, work, "CSV:44,34,76")  # comma, double quote, UTF-8
    shutil.copy(os.path.join(work, "template_lo.xlsx"), path("template_by_libreoffice"))


def template_by_gnumeric(work):
    csv = os.path.join(work, "template_gnumeric.csv")
    with open(csv, "w", encoding="utf-8") as f:
        f.write("Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado\n")
        f.write("1234ABC,7,Ana García,2024-01-05 07:08:09,2025-01-05 07:08:09,Activa\n")
        f.write("5678DEF,,Bob,,,Inactiva\n")
    subprocess.run(["ssconvert", csv, path("template_by_gnumeric")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def write_package(name, parts):
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts.items():
            z.writestr(part, text)


RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')


def hand_written_prefixes_and_missing_references():
    # By hand: some writers put every element under an x: prefix, leave out
    # r on rows and cells, record no dimension, use character references,
    # phonetic runs and _xHHHH_ escapes, and an absolute relationship target.
    ns = 'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    write_package("hand_written_prefixes_and_missing_references", {
        "_rels/.rels": RELS,
        "xl/workbook.xml": f'<?xml version="1.0"?><x:workbook {ns}><x:sheets><x:sheet name="Matriculas" sheetId="1" r:id="rId7"/></x:sheets></x:workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/>'
            '<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings/shared.xml"/></Relationships>',
        "xl/strings/shared.xml": f'<?xml version="1.0"?><x:sst {ns} count="2" uniqueCount="2">'
            '<x:si><x:r><x:t xml:space="preserve">  Jos</x:t></x:r><x:r><x:t>&#233;</x:t></x:r><x:rPh sb="0" eb="1"><x:t>ホセ</x:t></x:rPh></x:si>'
            '<x:si><x:t>Line_x000D_&#xA;two &lt;&amp;&gt; &quot;&apos;</x:t></x:si></x:sst>',
        "xl/worksheets/data.xml": f'<?xml version="1.0"?><x:worksheet {ns}><x:sheetData>'
            '<x:row><x:c t="inlineStr"><x:is><x:t>1234ABC</x:t></x:is></x:c><x:c><x:v>7</x:v></x:c><x:c t="s"><x:v>0</x:v></x:c></x:row>'
            '<x:row><x:c t="s"><x:v>1</x:v></x:c><x:c/><x:c t="str"><x:v>f&#8364;</x:v></x:c></x:row>'
            '<x:row r="5"><x:c r="B5"><x:v>1.5E-3</x:v></x:c><x:c><![CDATA[ignored]]></x:c><x:c t="b"><x:v>0</x:v></x:c></x:row>'
            '</x:sheetData></x:worksheet>',
    })


class Unseekable:
    """A file that cannot seek, so zipfile writes data descriptors."""

    def __init__(self, f):
        self.f = f

    def write(self, data):
        return self.f.write(data)

    def tell(self):
        return self.f.tell()

    def flush(self):
        self.f.flush()

    def seekable(self):
        return False


def repacked_by_python_zipfile():
    # Python's zipfile repacks booleans.xlsx with data descriptors, ZIP64
    # local fields, one stored entry and an archive comment.
    with zipfile.ZipFile(path("booleans")) as source, open(path("repacked_by_python_zipfile"), "wb") as raw:
        with zipfile.ZipFile(Unseekable(raw), "w") as target:
            target.comment = b"repacked"
            for info in source.infolist():
                data = source.read(info)
                method = zipfile.ZIP_STORED if info.filename.endswith(".rels") else zipfile.ZIP_DEFLATED
                entry = zipfile.ZipInfo(info.filename, date_time=(2024, 1, 1, 0, 0, 0))
                entry.compress_type = method
                with target.open(entry, "w", force_zip64=True) as out:
                    out.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        shared_and_inline_strings()
        dates_builtin_and_custom_formats()
        red_bracket_format_not_a_date()
        percent_and_leading_zero_formats()
        used_range_starts_at_b3()
        hidden_matriculas_sheet()
        lowercase_and_accented_sheet_names_not_matched()
        first_sheet_empty()
        merged_cells()
        booleans()
        repacked_by_python_zipfile()
        date1904()
        formulas_and_errors_by_libreoffice(work)
        template_by_libreoffice(work)
        template_by_gnumeric(work)
        hand_written_prefixes_and_missing_references()


if __name__ == "__main__":
    main()
