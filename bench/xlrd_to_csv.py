#!/usr/bin/python3
"""The peer of lpr-convert in the .xls benchmark: python3-xlrd reads the sheet
"Matriculas" (else the first) and every cell goes to a CSV file as text,
date cells as YYYY-MM-DD HH:MM:SS.

Usage: bench/xlrd_to_csv.py INPUT.xls OUTPUT.csv"""

import csv
import sys

import xlrd


def cell_text(cell, datemode):
    if cell.ctype == xlrd.XL_CELL_DATE:
        return xlrd.xldate_as_datetime(cell.value, datemode).strftime("%Y-%m-%d %H:%M:%S")
    if cell.ctype == xlrd.XL_CELL_NUMBER:
        return repr(cell.value).removesuffix(".0")
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return cell.value.strip()
    return ""


def main():
    book = xlrd.open_workbook(sys.argv[1])
    names = book.sheet_names()
    sheet = book.sheet_by_name("Matriculas") if "Matriculas" in names else book.sheet_by_index(0)
    with open(sys.argv[2], "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out)
        for r in range(sheet.nrows):
            writer.writerow([cell_text(c, book.datemode) for c in sheet.row(r)])


if __name__ == "__main__":
    main()
