#!/usr/bin/python3
"""Writes a 60,000-row plate template as .xls (BIFF8, python3-xlwt) for the
.xls benchmark: a header row, then plate, card, owner, start and end (date
cells) and status, as the installation's template holds them.

Usage: bench/make_xls_template.py [FOLDER] [ROWS]
FOLDER defaults to $LPR_BENCH_DATA or build/bench-data; ROWS to 60000 (an
.xls sheet holds at most 65,536 rows). An existing file is kept."""

import datetime
import os
import sys

import xlwt


def write_template(path, rows):
    workbook = xlwt.Workbook()
    sheet = workbook.add_sheet("Matriculas")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    for column, title in enumerate(["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"]):
        sheet.write(0, column, title)
    start = datetime.datetime(2024, 1, 1, 8, 0, 0)
    for i in range(1, rows + 1):
        sheet.write(i, 0, f"{i % 10000:04d}{chr(65 + i % 26)}{chr(65 + i // 26 % 26)}{chr(65 + i // 676 % 26)}")
        sheet.write(i, 1, i)
        sheet.write(i, 2, f"Propietario {i}")
        sheet.write(i, 3, start + datetime.timedelta(minutes=i), date_style)
        sheet.write(i, 4, start + datetime.timedelta(days=365, minutes=i), date_style)
        sheet.write(i, 5, "Active" if i % 7 else "Inactive")
    workbook.save(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("LPR_BENCH_DATA", "build/bench-data")
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 60_000
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"template_{rows}.xls")
    if os.path.exists(path):
        print(path)
        return
    print(f"writing {path}", file=sys.stderr)
    write_template(path + ".part", rows)
    os.replace(path + ".part", path)
    print(path)


if __name__ == "__main__":
    main()
