#!/usr/bin/env python3
"""End-to-end check of list editing in the desktop program, in a real window
under Xvfb with real key presses: undo of a deletion with Ctrl+Z, rows pasted
from the system clipboard with Ctrl+V as a spreadsheet application puts them
there, and the selected rows copied back with Ctrl+C.

Usage: host/tests/editing_window_test.py [-v]   (LPR_PROGRAM may point
elsewhere than build/bin/quorel-lpr)"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, XServer, have_tools, program_path, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "dos_matriculas.csv")

# Cells as a spreadsheet application copies them: tab-separated, CR LF, a
# quoted cell holding a tab and a line break.
SPREADSHEET_CELLS = ("Matrícula\tTarjeta\tPropietario\r\n"
                     "1111AAA\t21\t\"Nave 3\tpuerta\nB\"\r\n"
                     "2222BBB\t22\tAna\r\n")


def row_count(desktop):
    return desktop.script("return document.querySelectorAll('tr[data-id]').length;")


@unittest.skipUnless(have_tools(), "needs Xvfb, WebKitWebDriver, xdotool, xclip, xprop and xwininfo")
class EditingWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.xserver.stop()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lpr-editing-")
        self.desktop = Desktop(program_path(), self.xserver)
        wait_until(lambda: self.desktop.script("return !!document.querySelector('#root > *');"),
                   what="the page's screen")

    def tearDown(self):
        self.desktop.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def keys(self, *names):
        d = self.desktop
        d.x("xdotool", "windowfocus", "--sync", d.window)
        for name in names:
            d.x("xdotool", "key", "--clearmodifiers", name)
            time.sleep(0.2)

    def set_clipboard(self, text):
        """Holds `text` on the clipboard until stopped, answering every request
        (WebKit asks for the targets first, then for the text)."""
        clip = subprocess.Popen(["xclip", "-selection", "clipboard"], stdin=subprocess.PIPE, env=self.desktop.env)
        clip.stdin.write(text.encode("utf-8"))
        clip.stdin.close()
        self.addCleanup(lambda: (clip.kill(), clip.wait(5)))
        time.sleep(0.3)
        return clip

    def test_undo_paste_and_copy_with_real_keys(self):
        d = self.desktop
        source = os.path.join(self.folder, "plantilla.csv")
        shutil.copy(FIXTURE, source)
        d.click_button("Importar")
        d.answer_file_dialog("Abrir plantilla LPR", source)
        wait_until(lambda: row_count(d) == 2, what="two rows in the table")

        # A row deleted, then Ctrl+Z with the focus outside every field.
        d.script("document.querySelector('tr[data-id] button.danger').click(); document.activeElement.blur();")
        wait_until(lambda: row_count(d) == 1, what="one row left")
        self.keys("ctrl+z")
        wait_until(lambda: row_count(d) == 2, what="the deleted row back")

        # Ctrl+V: the cells become rows at the end, selected.
        self.set_clipboard(SPREADSHEET_CELLS)
        self.keys("ctrl+v")
        wait_until(lambda: (d.banner() or "").startswith("2 matrículas pegadas"), what="the pasted message")
        self.assertEqual(row_count(d), 4)
        self.assertEqual(d.script("return [...document.querySelectorAll('tr.is-selected input[data-field=\"plate\"]')]"
                                  ".map((field) => field.value);"), ["1111AAA", "2222BBB"])

        # Ctrl+C: the selected rows on the system clipboard, with the header row.
        # The pasted rows took the keyboard (their first plate field), where
        # Ctrl+C copies the field's text: leave the field first.
        d.script("document.activeElement.blur();")
        self.keys("ctrl+c")
        copied = wait_until(lambda: d.x("xclip", "-selection", "clipboard", "-o", check=False) or None,
                            what="text on the clipboard")
        # Read back as text, with universal newlines: CR LF reads as LF.
        self.assertEqual(copied, "Matrícula\tTarjeta\tPropietario\tInicio\tFin\tEstado\n"
                                 "1111AAA\t21\t\"Nave 3\tpuerta\nB\"\t\t\tActiva\n"
                                 "2222BBB\t22\tAna\t\t\tActiva\n")

        # One undo takes the paste back.
        self.keys("ctrl+z")
        wait_until(lambda: row_count(d) == 2, what="the paste undone")


if __name__ == "__main__":
    unittest.main()
