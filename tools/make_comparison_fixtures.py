#!/usr/bin/python3
"""Writes the system CSV fixtures in tests/fixtures/comparison/ that a list is
compared with: sistema.csv, the system CSV as lpr-convert writes it from a
small template, and sistema_libreoffice.csv, the same file opened in
LibreOffice (soffice --headless, Spanish dates) and saved again as CSV with
semicolons; and lista.csv, a template to compare with them.
tests/list_comparison_test.cpp and tests/lpr_convert_test.cpp hold what each
must give.

Usage: tools/make_comparison_fixtures.py LPR_CONVERT [FOLDER]   (needs: LibreOffice)"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile

LPR_CONVERT = sys.argv[1]
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures",
                                                         "comparison")
HEADER = ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"]
ROWS = [
    ["1234-ABC", "7", "José Peña", "01/05/2024", "31/12/2025", "Activa"],
    ["5678DEF", "8", "Pérez, Juan", "", "", "Activa"],
    ["9012GHI", "9", "Taller; nave 2", "2024-01-01 08:30", "2026-06-30 20:00", "Inactiva"],
]


# The list to load: 1234ABC written otherwise, 5678DEF made inactive,
# 9012GHI gone, 3456JKL new.
LIST = [
    ["1234 abc", "7", "José Peña", "2024-05-01", "2025-12-31 23:59:59", "Activa"],
    ["5678DEF", "8", "Pérez, Juan", "", "", "Inactiva"],
    ["3456JKL", "1", "Nuevo", "", "", "Activa"],
]


def main():
    os.makedirs(OUT, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        template = os.path.join(work, "plantilla.csv")
        with open(template, "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows([HEADER] + ROWS)
        with open(os.path.join(OUT, "lista.csv"), "w", newline="", encoding="utf-8") as f:
            csv.writer(f).writerows([HEADER] + LIST)
        system = os.path.join(OUT, "sistema.csv")
        subprocess.run([LPR_CONVERT, "-o", system, template], check=True, stderr=subprocess.DEVNULL)
        # Opened as a comma-separated UTF-8 file read with Spanish (Spain)
        # settings, saved with semicolons, quotes where needed, in UTF-8.
        profile = ["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile"]
        shutil.copy(system, os.path.join(work, "sistema.csv"))
        subprocess.run(profile + ["--infilter=CSV:44,34,76,1,,3082", "--convert-to", "ods", "--outdir", work,
                                  os.path.join(work, "sistema.csv")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.mkdir(os.path.join(work, "out"))
        subprocess.run(profile + ["--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1", "--outdir",
                                  os.path.join(work, "out"), os.path.join(work, "sistema.ods")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.move(os.path.join(work, "out", "sistema.csv"), os.path.join(OUT, "sistema_libreoffice.csv"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
