#!/usr/bin/env python3
"""Writes tests/fixtures/recognition/: templates laid out as offices lay them
out, saved by openpyxl (an independent writer), and one of them saved again
by LibreOffice as .ods and .xls, for row recognition by header titles,
status words, dates and the choice of sheet.

Usage: /usr/bin/python3 tools/make_recognition_fixtures.py
"""

import datetime
import os
import shutil
import subprocess
import tempfile

import openpyxl

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "recognition")


def save(book, name):
    book.save(os.path.join(OUT, name))


def vivienda_column():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Matriculas"
    sheet.append(["Matrícula", "Tarjeta", "Propietario", "Vivienda", "Inicio", "Fin", "Estado"])
    sheet.append(["1234 ABC", 7, "Ana", "1º A", datetime.date(2024, 1, 1), datetime.date(2025, 12, 31), "Activa"])
    sheet.append(["5678DEF", 8, "Bob", "2º B", datetime.date(2024, 1, 1), datetime.date(2025, 12, 31), "Baja"])
    sheet.append(["TOTAL", 2])
    for row in sheet.iter_rows(min_row=2, max_row=3, min_col=5, max_col=6):
        for cell in row:
            cell.number_format = "dd/mm/yyyy"
    save(book, "vivienda_column.xlsx")


def plates_behind_instructions():
    book = openpyxl.Workbook()
    book.active.title = "Instrucciones"
    book["Instrucciones"]["A1"] = "Rellene la hoja Vehículos"
    sheet = book.create_sheet("Vehículos")
    sheet.append(["Id", "Nº Matrícula", "Nombre", "Apellidos", "Estado"])
    sheet.append([1, "M-1234-AB", "Ana", "García", "No"])
    save(book, "plates_behind_instructions.xlsx")


def matriculas_with_accent():
    book = openpyxl.Workbook()
    book.active.title = "Portada"
    book["Portada"]["A1"] = "1234ABC"  # a plate on the first sheet, not the one chosen
    sheet = book.create_sheet("Matrículas")
    sheet.append(["Matrícula", "Tarjeta"])
    sheet.append(["9012GHI", 9])
    save(book, "matriculas_with_accent.xlsx")


def convert_with_soffice(name, extension):
    """LibreOffice's own writer: the same template as .ods or .xls."""
    with tempfile.TemporaryDirectory() as profile, tempfile.TemporaryDirectory() as out:
        subprocess.run(
            ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", extension,
             "--outdir", out, os.path.join(OUT, name)],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        converted = os.path.splitext(name)[0] + "." + extension
        shutil.move(os.path.join(out, converted), os.path.join(OUT, converted))


def main():
    os.makedirs(OUT, exist_ok=True)
    vivienda_column()
    convert_with_soffice("vivienda_column.xlsx", "ods")
    convert_with_soffice("vivienda_column.xlsx", "xls")
    plates_behind_instructions()
    # The sheets of an .ods share one part: the other sheets are tried in one pass.
    convert_with_soffice("plates_behind_instructions.xlsx", "ods")
    matriculas_with_accent()


main()
