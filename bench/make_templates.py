#!/usr/bin/python3
"""Writes plate templates of 10,000, 100,000 and 1,000,000 rows for the
workbook benchmarks: a header row, then plate, card, owner, start and end
(date cells) and status, as the installation's template holds them.

Usage: bench/make_templates.py [FOLDER] [ROWS...]
FOLDER defaults to $LPR_BENCH_DATA or build/bench-data. Existing files are
kept. xlsxwriter's constant-memory mode streams rows to disk (its strings are
inline strings in that mode)."""

import datetime
import os
import sys

import xlsxwriter

DEFAULT_ROWS = [10_000, 100_000, 1_000_000]


def write_template(path, rows):
    workbook = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = workbook.add_worksheet("Matriculas")
    date_format = workbook.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    sheet.write_row(0, 0, ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"])
    start = datetime.datetime(2024, 1, 1, 8, 0, 0)
    for i in range(1, rows + 1):
        sheet.write_string(i, 0, f"{i % 10000:04d}{chr(65 + i % 26)}{chr(65 + i // 26 % 26)}{chr(65 + i // 676 % 26)}")
        sheet.write_number(i, 1, i)
        sheet.write_string(i, 2, f"Propietario {i}")
        sheet.write_datetime(i, 3, start + datetime.timedelta(minutes=i), date_format)
        sheet.write_datetime(i, 4, start + datetime.timedelta(days=365, minutes=i), date_format)
        sheet.write_string(i, 5, "Active" if i % 7 else "Inactive")
    workbook.close()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("LPR_BENCH_DATA", "build/bench-data")
    rows_list = [int(r) for r in sys.argv[2:]] or DEFAULT_ROWS
    os.makedirs(folder, exist_ok=True)
    for rows in rows_list:
        path = os.path.join(folder, f"template_{rows}.xlsx")
        if os.path.exists(path):
            continue
        print(f"writing {path}", file=sys.stderr)
        write_template(path + ".part", rows)
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
