#!/usr/bin/python3
"""Writes the CSV fixtures in tests/fixtures/csv/ that show how files saved
by spreadsheet programs are read: semicolon-separated, in Windows-1252,
UTF-8 with a byte-order mark and UTF-16. Python's csv module writes them as
Spanish Excel does (semicolons, quotes only where a field needs them, CR LF);
LibreOffice (soffice --headless) writes its own from an .ods it made from a
UTF-8 CSV. tests/lpr_convert_test.cpp holds what each must give.

Usage: tools/make_csv_fixtures.py [FOLDER]   (needs: LibreOffice)"""

import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "csv")
HEADER = ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin"]
ROWS = [
    ["1234ABC", "7", "José Peña", "01/05/2024", ""],
    ["5678DEF", "8", "Pérez, Juan", "", ""],
    ["9012GHI", "9", "Taller; nave 2", "", ""],
]


def excel_text(rows, first_line=None):
    """Rows as Spanish Excel saves "CSV (delimitado por comas)"."""
    out = io.StringIO(newline="")
    if first_line is not None:
        out.write(first_line + "\r\n")
    csv.writer(out, delimiter=";", lineterminator="\r\n").writerows(rows)
    return out.getvalue()


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def with_libreoffice(rows, options, target):
    """Rows through LibreOffice: read from UTF-8 CSV, kept as .ods, saved as
    CSV with the filter options given (separator, quote, character set, …)."""
    work = tempfile.mkdtemp()
    try:
        source = os.path.join(work, "plantilla.csv")
        with open(source, "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows(rows)
        profile = ["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile"]
        subprocess.run(profile + ["--infilter=CSV:44,34,76,1", "--convert-to", "ods", "--outdir", work, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.mkdir(os.path.join(work, "out"))
        subprocess.run(profile + ["--convert-to", "csv:Text - txt - csv (StarCalc):" + options,
                                  "--outdir", os.path.join(work, "out"), os.path.join(work, "plantilla.ods")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(os.path.join(work, "out", "plantilla.csv"), os.path.join(OUT, target))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    table = [HEADER] + ROWS
    write("excel_semicolons_windows1252.csv", excel_text(table).encode("cp1252"))
    write("excel_semicolons_utf8_with_bom.csv", b"\xef\xbb\xbf" + excel_text(table).encode("utf-8"))
    write("excel_sep_line_names_semicolon.csv", excel_text(table, "sep=;").encode("cp1252"))
    # No header: the first line decides, an unquoted comma in the owner and all.
    write("headerless_semicolons_owner_with_comma.csv", excel_text(ROWS[1:2] + ROWS[:1]).encode("cp1252"))
    write("headerless_semicolons_owner_quoted.csv",
          b'5678DEF;8;"P\xe9rez, Juan";;\r\n1234ABC;7;"Jos\xe9 Pe\xf1a";01/05/2024;\r\n')
    # Amounts with decimal commas in a notes column, fewer than the semicolons.
    write("semicolons_with_decimal_commas.csv",
          excel_text([HEADER + ["", "Importe"], ["1234ABC", "7", "Ana", "", "", "", "1,5"],
                      ["5678DEF", "8", "Bob", "", "", "", "12,25"]]).encode("cp1252"))
    write("single_column_no_separator.csv", b"Matriculas\r\n1234ABC\r\n5678DEF\r\n")
    write("first_line_blank_semicolons.csv", ("\r\n" + excel_text(ROWS[:1])).encode("cp1252"))
    # Valid UTF-8 (the é) beside a Windows-1252 byte (F1) on one line: the
    # line is not UTF-8, so all of it is Windows-1252.
    write("utf8_and_windows1252_on_one_line.csv", b"1234ABC,7,Jos\xc3\xa9 Pe\xf1a\r\n")
    # "CAFÉ–BAR" in Windows-1252 is C9 96, a well-formed UTF-8 pair, on a
    # line whose other accents are not.
    write("excel_windows1252_with_a_utf8_pair.csv",
          excel_text(table + [["3456JKL", "10", "Cafetería CAFÉ–BAR", "", ""]]).encode("cp1252"))
    # A UTF-8 file (commas, as a web export writes it) with one row added by
    # a program that saves Windows-1252.
    utf8_part = io.StringIO(newline="")
    csv.writer(utf8_part, lineterminator="\r\n").writerows(table)
    added_row = io.StringIO(newline="")
    csv.writer(added_row, lineterminator="\r\n").writerow(["3456JKL", "10", "Íñigo Muñoz", "", ""])
    write("utf8_with_a_row_in_windows1252.csv",
          utf8_part.getvalue().encode("utf-8") + added_row.getvalue().encode("cp1252"))
    # A title typed above an Excel table: its comma is outvoted by the
    # semicolons of the lines below.
    write("title_with_comma_over_semicolons.csv", excel_text(table, "Listado, enero 2025").encode("cp1252"))
    # "sep=" followed by a tab names the tab.
    tabs = io.StringIO(newline="")
    tabs.write("sep=\t\r\n")
    csv.writer(tabs, delimiter="\t", lineterminator="\r\n").writerows(table)
    write("sep_line_names_tab.csv", tabs.getvalue().encode("cp1252"))
    # LibreOffice: separator 59 (;), quote 34 ("), character set 65535
    # (UTF-16, little-endian with its mark) or 1 (Windows-1252).
    with_libreoffice(table, "59,34,65535,1", "libreoffice_semicolons_utf16le.csv")
    with_libreoffice(table, "59,34,1,1", "libreoffice_semicolons_windows1252.csv")


if __name__ == "__main__":
    main()
