#!/usr/bin/env python3
"""End-to-end check of the comparison with the system's CSV in the desktop
program, in a real window under Xvfb: the template and the system's CSV
opened through the native dialogs, a removed row kept with "Mantener", and
the export's file and message.

Usage: host/tests/comparison_window_test.py [-v]   (LPR_PROGRAM may point
elsewhere than build/bin/quorel-lpr)"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, XServer, have_tools, program_path, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "dos_matriculas.csv")
HEADER = "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n"
# The system has 1234ABC as the list has it (plate and start written
# otherwise), 5678XYZ with a card, and 3333ZZZ, which the list lacks.
SYSTEM = (HEADER
          + '1,1234-ABC,7,"Garaje ""Sur"", plaza 4",01/01/2024 00:00:00,-,Active\r\n'
          + "2,5678XYZ,3,Taller Norte,-,31/12/2025 23:59:59,Inactive\r\n"
          + "3,3333ZZZ,5,Baja Uno,-,-,Active\r\n")


@unittest.skipUnless(have_tools(), "needs Xvfb, WebKitWebDriver, xdotool, xclip, xprop and xwininfo")
class ComparisonWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.xserver.stop()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lpr-comparison-")
        self.desktop = Desktop(program_path(), self.xserver)
        wait_until(lambda: self.desktop.script("return !!document.querySelector('#root > *');"),
                   what="the page's screen")

    def tearDown(self):
        self.desktop.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def counts(self):
        return self.desktop.script(
            "const s = document.querySelector('.comparison-bar [role=\"status\"]'); return s ? s.textContent : null;")

    def test_compare_keep_a_removed_row_and_export(self):
        d = self.desktop
        template = os.path.join(self.folder, "plantilla.csv")
        shutil.copy(FIXTURE, template)
        system = os.path.join(self.folder, "sistema.csv")
        with open(system, "w", encoding="utf-8", newline="") as out:
            out.write(SYSTEM)

        d.click_button("Importar")
        d.answer_file_dialog("Abrir plantilla LPR", template)
        wait_until(lambda: d.script("return document.querySelectorAll('tr[data-id]').length;") == 2,
                   what="two rows in the table")
        d.click_button("Comparar con el sistema…")
        d.answer_file_dialog("Comparar con el CSV del sistema", system)
        wait_until(lambda: self.counts() == "Comparada con sistema.csv: 0 altas, 1 baja, 1 cambio, 1 sin cambios",
                   what="the comparison's counts")
        self.assertEqual(d.script("return [...document.querySelectorAll('tbody .compare-mark')].map((m) => m.title);"),
                         ["Cambio: Tarjeta antes: 3"])

        d.click_button("Ver bajas (1)")
        wait_until(lambda: d.script("return !!document.querySelector('button[aria-label=\"Mantener 3333ZZZ\"]');"),
                   what="the removed row")
        d.script("document.querySelector('button[aria-label=\"Mantener 3333ZZZ\"]').click();")
        wait_until(lambda: self.counts() == "Comparada con sistema.csv: 0 altas, 0 bajas, 1 cambio, 2 sin cambios",
                   what="the counts with the row kept")

        target = os.path.join(self.folder, "exportado.csv")
        d.click_button("Exportar CSV")
        d.answer_file_dialog("Guardar CSV LPR", target, save=True)
        wait_until(lambda: os.path.exists(target), what="the exported file")
        wait_until(lambda: (d.banner() or "").startswith(
            "CSV guardado (3 filas) en exportado.csv · 0 altas, 0 bajas, 1 cambio respecto a sistema.csv"),
            what="the saved message")
        with open(target, "rb") as written:
            self.assertEqual(written.read(), (
                HEADER
                + '1,1234ABC,7,"Garaje ""Sur"", plaza 4",2024-01-01 00:00:00,-,Active\r\n'
                + "2,5678XYZ,,Taller Norte,-,2025-12-31 23:59:59,Inactive\r\n"
                + "3,3333ZZZ,5,Baja Uno,-,-,Active\r\n").encode("utf-8"))


if __name__ == "__main__":
    unittest.main()
