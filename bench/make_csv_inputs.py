#!/usr/bin/python3
"""Writes the CSV inputs of bench/csv.sh:
- plates_100000_comma_utf8.csv and plates_100000_semicolon_cp1252.csv: the
  same 100,000 plate rows with accented owners, once as UTF-8 with commas,
  once as Spanish Excel saves them (semicolons, Windows-1252, CR LF);
- plates_100000_semicolon_cp1252_ddmmyyyy.csv: the latter with its start
  dates as Spanish Excel shows them (dd/mm/yyyy);
- one_text_200mb.csv: one line of 200 MB without a separator or a header,
  which would be a single plate;
- owner_200mb.csv: one plate row whose owner is 200 MB;
- short_lines_20m.csv: 20,000,000 lines of ten bytes, the same plate on
  every one (each line a duplicate, so each a warning).

Usage: bench/make_csv_inputs.py [FOLDER]   (FOLDER defaults to $LPR_BENCH_DATA
or build/bench-data). Existing files are kept."""

import csv
import io
import os
import sys

HEADER = ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"]
OWNERS = ["José Peña", "María Núñez", "Pérez, Juan", "Taller Ébano; nave 2", "Ana López"]


def plate_rows(count):
    yield HEADER
    for i in range(1, count + 1):
        plate = f"{i % 10000:04d}{chr(65 + i % 26)}{chr(65 + i // 26 % 26)}{chr(65 + i // 676 % 26)}"
        yield [plate, str(i), f"{OWNERS[i % len(OWNERS)]} {i}", "2024-01-01 08:00:00", "", "Activa" if i % 7 else "Inactiva"]


def spanish_dates(rows):
    """The rows with their start as Spanish Excel shows a date: dd/mm/yyyy."""
    for i, row in enumerate(rows):
        yield row if i == 0 else row[:3] + [f"{1 + i % 28:02d}/{1 + i % 12:02d}/2024"] + row[4:]


def write_rows(path, delimiter, encoding, line_end, rows=None):
    text = io.StringIO(newline="")
    csv.writer(text, delimiter=delimiter, lineterminator=line_end).writerows(rows or plate_rows(100_000))
    with open(path, "wb") as f:
        f.write(text.getvalue().encode(encoding))


def write_repeated(path, piece, total_bytes, chunk_bytes=1 << 20):
    block = piece * (chunk_bytes // len(piece))
    with open(path, "wb") as f:
        written = 0
        while written + len(block) <= total_bytes:
            f.write(block)
            written += len(block)
        rest = (total_bytes - written) // len(piece)
        f.write(piece * rest)


def write_prefixed(path, prefix, piece, total_bytes):
    with open(path, "wb") as f:
        f.write(prefix)
    with open(path, "ab") as f:
        block = piece * ((1 << 20) // len(piece))
        for _ in range(total_bytes // len(block)):
            f.write(block)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("LPR_BENCH_DATA", "build/bench-data")
    os.makedirs(folder, exist_ok=True)
    jobs = {
        "plates_100000_comma_utf8.csv": lambda p: write_rows(p, ",", "utf-8", "\r\n"),
        "plates_100000_semicolon_cp1252.csv": lambda p: write_rows(p, ";", "cp1252", "\r\n"),
        "plates_100000_semicolon_cp1252_ddmmyyyy.csv":
            lambda p: write_rows(p, ";", "cp1252", "\r\n", spanish_dates(plate_rows(100_000))),
        "one_text_200mb.csv": lambda p: write_repeated(p, b"ABCDEFGHIJ", 200_000_000),
        "owner_200mb.csv": lambda p: write_prefixed(p, b"1234ABC,7,", b"ABCDEFGHIJ", 200_000_000),
        "short_lines_20m.csv": lambda p: write_repeated(p, b"1234ABC,7\n", 200_000_000),
    }
    for name, write in jobs.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            write(path)


if __name__ == "__main__":
    main()
