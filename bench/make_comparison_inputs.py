#!/usr/bin/python3
"""Writes the inputs of the comparison benchmark (bench/compare.sh): a
template of 100,000 plate rows, compare_list_100000.xlsx, and the system
CSV it is compared with, compare_system_100000.csv, also 100,000 rows, of
which 10 % differ: a quarter of those plates only in the list, a quarter
only in the system, and half with another card, end or status.

Usage: bench/make_comparison_inputs.py [FOLDER]
FOLDER defaults to $LPR_BENCH_DATA or build/bench-data. Existing files are
kept."""

import datetime
import os
import sys

import xlsxwriter

ROWS = 100_000
START = datetime.datetime(2024, 1, 1, 8, 0, 0)


def plate(i, series="A"):
    # Unique for every i below 260,000 within a series.
    return f"{i % 10000:04d}{chr(65 + i // 10000 % 26)}{chr(65 + i % 26)}{series}"


def fields(i):
    start = START + datetime.timedelta(minutes=i)
    end = start + datetime.timedelta(days=365)
    return [plate(i), str(i), f"Propietario {i}", start, end, "Active" if i % 7 else "Inactive"]


def write_list(path):
    workbook = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = workbook.add_worksheet("Matriculas")
    date_format = workbook.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    sheet.write_row(0, 0, ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"])
    for i in range(1, ROWS + 1):
        number, card, owner, start, end, status = fields(i)
        sheet.write_string(i, 0, number)
        sheet.write_number(i, 1, int(card))
        sheet.write_string(i, 2, owner)
        sheet.write_datetime(i, 3, start, date_format)
        sheet.write_datetime(i, 4, end, date_format)
        sheet.write_string(i, 5, status)
    workbook.close()


def write_system(path):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n")
        for i in range(1, ROWS + 1):
            number, card, owner, start, end, status = fields(i)
            kind = (i // 10) % 4 if i % 10 == 0 else None
            if kind == 0:
                number = plate(i, "Z")  # the list's plate is new; this one goes
            elif kind == 1:
                card = str(i + ROWS)
            elif kind == 2:
                end = end + datetime.timedelta(days=30)
            elif kind == 3:
                status = "Inactive" if status == "Active" else "Active"
            out.write(f"{i},{number},{card},{owner},{start:%Y-%m-%d %H:%M:%S},{end:%Y-%m-%d %H:%M:%S},{status}\r\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("LPR_BENCH_DATA", "build/bench-data")
    os.makedirs(folder, exist_ok=True)
    for name, write in (("compare_list_100000.xlsx", write_list), ("compare_system_100000.csv", write_system)):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            continue
        print(f"writing {path}", file=sys.stderr)
        write(path + ".part")
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
