#!/usr/bin/python3
"""Writes the .ods test fixtures in tests/fixtures/ods/ with real spreadsheet
programs: LibreOffice (soffice --headless --convert-to), Gnumeric's ssconvert
and odfpy. One template, made with openpyxl, is saved by LibreOffice and by
Gnumeric both as .ods and as .xlsx, so that the tests can check that each
pair gives the same system CSV. Each file is named for what it shows;
tests/ods_reader_test.cpp holds the expected tables. The encrypted package
is put together by hand with zipfile (no program here writes one from the
command line), and says so.

Usage: tools/make_ods_fixtures.py [FOLDER]   (needs: tools/install-deps.sh fixtures)"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
from odf.opendocument import OpenDocumentSpreadsheet
from odf.office import Annotation
from odf.style import Style, TableProperties
from odf.table import CoveredTableCell, Table, TableCell, TableRow
from odf.text import A, LineBreak, P, S, Span, Tab
from openpyxl.comments import Comment
from openpyxl.styles import Alignment
from openpyxl.utils.datetime import CALENDAR_MAC_1904

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "ods")
HEADER = ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"]


def path(name, extension="ods"):
    return os.path.join(OUT, name + "." + extension)


def template_source(work):
    """The plate template as an office keeps it: a hidden "Matriculas" sheet
    behind a cover sheet, the table from B3 under a merged title, dates,
    a time, a leading-zero card, a percentage, a boolean, a comment, an
    owner on two lines and one with a double space."""
    book = openpyxl.Workbook()
    cover = book.active
    cover.title = "Portada"
    cover["A1"] = "Plantilla LPR"
    sheet = book.create_sheet("Matriculas")
    sheet.sheet_state = "hidden"
    sheet["B1"] = "Listado de matrículas"
    sheet.merge_cells("B1:D1")
    rows = [
        HEADER,
        ["1234ABC", 7, "Ana  García", datetime.datetime(2024, 1, 5, 7, 8, 9), datetime.datetime(2025, 1, 5), "Activa"],
        ["5678DEF", 8, "Bob\nBrown", datetime.date(2024, 5, 1), None, "Inactiva"],
        ["9012GHI", None, "Caro", datetime.time(8, 30), 45000.5, True],
        ["3456JKL", 12, "Dan", None, None, 0],
        ["7890MNO", 0.5, "Eva", None, None, "Activa"],
    ]
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is not None:
                sheet.cell(row=3 + r, column=2 + c, value=value)
    sheet["C5"].number_format = "0000"
    sheet["C8"].number_format = "0%"
    sheet["F6"].number_format = "hh:mm"
    sheet["D5"].alignment = Alignment(wrap_text=True)
    sheet["B4"].comment = Comment("Revisar tarjeta", "Oficina")
    source = os.path.join(work, "template.xlsx")
    book.save(source)
    return source


def convert_with_libreoffice(source, extension, outdir):
    subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", extension, "--outdir", outdir, source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(outdir, os.path.splitext(os.path.basename(source))[0] + "." + extension.split(":")[0])


def template_by_libreoffice_and_gnumeric(work):
    source = template_source(work)
    lo = os.path.join(work, "lo")
    os.makedirs(lo)
    for extension in ["ods", "xlsx"]:
        shutil.copy(convert_with_libreoffice(source, extension, lo), path("template_by_libreoffice", extension))
        subprocess.run(["ssconvert", source, path("template_by_gnumeric", extension)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def dates_1904_by_libreoffice(work):
    """A workbook in the 1904 date system saved by LibreOffice as .ods (its
    null date 1904-01-01) and as .xlsx: a date-time, a date, a time of day
    and a plain number, which must read the same from both."""
    book = openpyxl.Workbook()
    book.epoch = CALENDAR_MAC_1904
    sheet = book.active
    sheet.title = "Matriculas"
    sheet.append(["1234ABC", 7, "Ana", datetime.datetime(2024, 1, 5, 7, 8, 9), datetime.date(2025, 1, 5), "Activa"])
    sheet.append(["5678DEF", 8, "Bob", datetime.time(8, 30), 45000, "Activa"])
    source = os.path.join(work, "dates_1904.xlsx")
    book.save(source)
    outdir = os.path.join(work, "lo1904")
    os.makedirs(outdir)
    for extension in ["ods", "xlsx"]:
        shutil.copy(convert_with_libreoffice(source, extension, outdir), path("dates_1904_by_libreoffice", extension))


def error_cells_by_gnumeric(work):
    """Formulas that give errors, as Gnumeric writes them: string cells
    holding the error's name. A formula that writes an error's name as text
    is empty too; the same name typed as plain text is kept."""
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Matriculas"
    sheet.append(["1234ABC", "=NA()", "=1/0", "=SQRT(-1)", "=\"#N/A\"", "#N/A", "=\"#N/A \"&\"x\""])
    sheet.append(["5678DEF", "=A1+\"a\"", "=NOSUCHFUNCTION()", "=A1 A2", "=#REF!", "7", "=\"ok\""])
    sheet["F1"].data_type = "s"  # openpyxl would store "#N/A" as an error value
    source = os.path.join(work, "errors.xlsx")
    book.save(source)
    subprocess.run(["ssconvert", source, path("error_cells_by_gnumeric")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def raw_white_space_by_odfpy():
    # Text written as it stands, with no text:s for repeated spaces (as
    # pandas writes cells through odfpy): double spaces, a tab and a line
    # feed inside one paragraph.
    book = odfpy_book()
    table = odfpy_table(book, "Matriculas")
    row_of(table, [text_cell(["1234ABC"]), text_cell(["Ana  García"]), text_cell(["a\tb  c\nd"]),
                   text_cell(["  lead", Span(text="  span  "), "trail  "])])
    book.save(path("raw_white_space_by_odfpy"))


def flat_by_libreoffice(work):
    source = os.path.join(work, "flat.csv")
    with open(source, "w", encoding="utf-8") as f:
        f.write("1234ABC,7,Ana\n")
    shutil.copy(convert_with_libreoffice(source, "fods", work), path("flat_by_libreoffice", "fods"))


def odfpy_book():
    return OpenDocumentSpreadsheet()


def odfpy_table(book, name, hidden_style=None):
    table = Table(name=name, stylename=hidden_style) if hidden_style else Table(name=name)
    book.spreadsheet.addElement(table)
    return table


def row_of(table, cells, **attributes):
    row = TableRow(**attributes)
    for cell in cells:
        row.addElement(cell)
    table.addElement(row)
    return row


def text_cell(*parts, **attributes):
    """A string cell whose paragraphs are given as lists of text and elements."""
    cell = TableCell(valuetype="string", **attributes)
    for paragraph in parts:
        p = P()
        for piece in paragraph:
            if isinstance(piece, str):
                p.addText(piece)
            else:
                p.addElement(piece)
        cell.addElement(p)
    return cell


def value_types_by_odfpy():
    # Every value type, with the text a program would show beside it: the
    # reader takes the value, not the shown text.
    book = odfpy_book()
    table = odfpy_table(book, "Matriculas")
    row_of(table, [
        TableCell(valuetype="float", value="7", **{"numbercolumnsrepeated": 1}),
        TableCell(valuetype="percentage", value="0.5"),
        TableCell(valuetype="currency", currency="EUR", value="-25000"),
        TableCell(valuetype="float", value="45000.5"),
        TableCell(valuetype="float", value="1e-7"),
    ])
    for cell, shown in zip(table.childNodes[-1].childNodes, ["0007", "50%", "-25.000 €", "45000,5", "0"]):
        cell.addElement(P(text=shown))
    date = TableCell(valuetype="date", datevalue="2024-05-01T08:30:00")
    date.addElement(P(text="01/05/24"))
    day = TableCell(valuetype="date", datevalue="2024-05-01")
    time = TableCell(valuetype="time", timevalue="PT08H30M00S")
    long_time = TableCell(valuetype="time", timevalue="PT36H00M00S")
    yes = TableCell(valuetype="boolean", booleanvalue="true")
    yes.addElement(P(text="VERDADERO"))
    no = TableCell(valuetype="boolean", booleanvalue="false")
    row_of(table, [date, day, time, long_time, yes, no])
    # A string value given as an attribute wins over the shown paragraph; a
    # cell without a value type shows its text; a float without a value shows
    # its text as well.
    attribute = TableCell(valuetype="string", stringvalue="1234ABC")
    attribute.addElement(P(text="otro"))
    untyped = TableCell()
    untyped.addElement(P(text="  suelto  "))
    no_value = TableCell(valuetype="float")
    no_value.addElement(P(text="12abc"))
    row_of(table, [attribute, untyped, no_value])
    book.save(path("value_types_by_odfpy"))


def text_spacing_and_paragraphs_by_odfpy():
    book = odfpy_book()
    table = odfpy_table(book, "Matriculas")
    note = Annotation()
    note.addElement(P(text="comentario"))
    with_note = text_cell(["1234ABC"])
    with_note.insertBefore(note, with_note.childNodes[0])
    row_of(table, [
        with_note,
        text_cell(["Ana", S(c=3), "García"]),
        text_cell(["a", Tab(), "b", LineBreak(), "c"]),
        text_cell(["primera"], ["segunda"], ["tercera"]),
        text_cell(["x ", Span(text="en"), " ", A(href="http://e.invalid/", text="enlace")]),
    ])
    book.save(path("text_spacing_and_paragraphs_by_odfpy"))


def hidden_sheets_by_odfpy():
    book = odfpy_book()
    hidden = Style(name="hiddenTable", family="table")
    hidden.addElement(TableProperties(display=False))
    book.automaticstyles.addElement(hidden)
    first = odfpy_table(book, "Hoja1")
    row_of(first, [text_cell(["no"])])
    lower = odfpy_table(book, "matriculas")
    row_of(lower, [text_cell(["lower"])])
    chosen = odfpy_table(book, "Matriculas", hidden_style="hiddenTable")
    row_of(chosen, [text_cell(["1234ABC"]), TableCell(valuetype="float", value="7")])
    book.save(path("hidden_matriculas_sheet_by_odfpy"))


def repeats_and_covered_cells_by_odfpy():
    # Repeats as LibreOffice writes them after a sheet's content, one
    # repeated value in a row, and a row repeated with its values; a merged
    # title whose covered cells hold leftover text.
    book = odfpy_book()
    table = odfpy_table(book, "Matriculas")
    title = text_cell(["Listado"], numbercolumnsspanned=3)
    covered = CoveredTableCell(numbercolumnsrepeated=2)
    covered.addElement(P(text="oculto"))
    row_of(table, [title, covered])
    row_of(table, [TableCell(numbercolumnsrepeated=1), text_cell(["x"], numbercolumnsrepeated=3),
                   TableCell(numbercolumnsrepeated=16380)])
    row_of(table, [text_cell(["1234ABC"]), TableCell(valuetype="float", value="7")], numberrowsrepeated=2)
    row_of(table, [TableCell(numbercolumnsrepeated=16384)], numberrowsrepeated=1048572)
    book.save(path("repeats_and_covered_cells_by_odfpy"))


def encrypted_by_hand():
    # By hand: the manifest of a password-protected package, whose
    # content.xml is then no XML at all.
    with zipfile.ZipFile(path("encrypted_by_hand"), "w") as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr("content.xml", bytes(range(256)), zipfile.ZIP_DEFLATED)
        z.writestr("META-INF/manifest.xml",
                   '<?xml version="1.0" encoding="UTF-8"?>'
                   '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                   '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                   '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml" manifest:size="1500">'
                   '<manifest:encryption-data manifest:checksum-type="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k" manifest:checksum="AAAA">'
                   '<manifest:algorithm manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" manifest:initialisation-vector="AAAA"/>'
                   '<manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:key-size="32" manifest:iteration-count="100000" manifest:salt="AAAA"/>'
                   '</manifest:encryption-data></manifest:file-entry></manifest:manifest>',
                   zipfile.ZIP_DEFLATED)


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        template_by_libreoffice_and_gnumeric(work)
        flat_by_libreoffice(work)
        dates_1904_by_libreoffice(work)
        error_cells_by_gnumeric(work)
    value_types_by_odfpy()
    text_spacing_and_paragraphs_by_odfpy()
    raw_white_space_by_odfpy()
    hidden_sheets_by_odfpy()
    repeats_and_covered_cells_by_odfpy()
    encrypted_by_hand()


if __name__ == "__main__":
    main()
