#!/usr/bin/python3
"""Writes the date-format fixtures in tests/fixtures/dates/: one sheet of
dates under number formats that show the time of day and formats that do
not, written by openpyxl (.xlsx) and saved again by LibreOffice
(soffice --headless --convert-to: .ods, .xls) and by Gnumeric's ssconvert
(.ods, .xls). Each row holds a label, the day at midnight and the same day
at 14:30 under one format; tests/date_formats_test.cpp says which read as
dates without time.

Usage: tools/make_date_fixtures.py [FOLDER]"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "dates")

# label, number format (openpyxl stores the built-in ones by id)
FORMATS = [
    ("builtin 14", "mm-dd-yy"),
    ("builtin 15", "d-mmm-yy"),
    ("builtin 18", "h:mm AM/PM"),
    ("builtin 22", "m/d/yy h:mm"),
    ("builtin 45", "mm:ss"),
    ("dd/mm/yyyy", "dd/mm/yyyy"),
    ("dd/mm/yyyy hh:mm", "dd/mm/yyyy hh:mm"),
    ("F400 time", "[$-F400]h:mm:ss AM/PM"),
    ("quoted h", 'dd/mm/yyyy "h"'),
    ("escaped h", "dd/mm/yyyy\\ \\h"),
    ("red date", "[Red]dd/mm/yyyy"),
]


def source(work):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Matriculas"
    for r, (label, number_format) in enumerate(FORMATS, start=1):
        sheet.cell(row=r, column=1, value=label)
        for c, moment in enumerate([datetime.datetime(2025, 12, 31), datetime.datetime(2025, 12, 31, 14, 30)], start=2):
            cell = sheet.cell(row=r, column=c, value=moment)
            cell.number_format = number_format
    path = os.path.join(work, "date_formats.xlsx")
    book.save(path)
    return path


def libreoffice(path, extension, outdir):
    subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", extension, "--outdir", outdir, path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(outdir, os.path.splitext(os.path.basename(path))[0] + "." + extension.split(":")[0])


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        path = source(work)
        shutil.copy(path, os.path.join(OUT, "date_formats_by_openpyxl.xlsx"))
        for extension, target in [("ods", "ods"), ("xls:MS Excel 97", "xls")]:
            shutil.copy(libreoffice(path, extension, work), os.path.join(OUT, "date_formats_by_libreoffice." + target))
        for target in ["ods", "xls"]:
            subprocess.run(["ssconvert", path, os.path.join(OUT, "date_formats_by_gnumeric." + target)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
