#!/usr/bin/env python3
"""Writes a 100,000-row template workbook for the page benchmark.
Usage: make_xlsx.py OUT_FILE"""
import sys

import xlsxwriter

workbook = xlsxwriter.Workbook(sys.argv[1], {"constant_memory": True})
sheet = workbook.add_worksheet("Matriculas")
sheet.write_row(0, 0, ["Matrícula", "Tarjeta", "Propietario", "Inicio", "Fin", "Estado"])
for index in range(1, 100001):
    sheet.write_row(index, 0, [f"{index:06d}LPR", index, f"Propietario {index}",
                               "2024-01-01 00:00:00", "2025-12-31 23:59:59", "Activo"])
workbook.close()
