#!/usr/bin/env python3
"""End-to-end check of the recovery copy in the desktop program, in a real
window under Xvfb: a list edited by hand is kept in the user's data folder
shortly after the edit, survives the program being killed (SIGKILL), and is
offered in the banner at the next start; restoring it gives the edited row
back, as an unexported change. Two programs open at once keep a copy each:
neither is offered the other's, and the one killed is offered next.

Usage: host/tests/recovery_window_test.py [-v]   (LPR_PROGRAM may point
elsewhere than build/bin/quorel-lpr)"""
import glob
import os
import re
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, XServer, have_tools, program_path, wait_until  # noqa: E402

# The offer's button: a file's own banner beside it has "Ver informe".
OFFER = ("([...document.querySelectorAll('.banner button.banner-action')]"
         ".find((b) => b.textContent.startsWith('Recuperar')) ?? null)")


@unittest.skipUnless(have_tools(), "needs Xvfb, WebKitWebDriver, xdotool, xclip, xprop and xwininfo")
class RecoveryWindowTest(unittest.TestCase):
    def setUp(self):
        self.data_home = tempfile.mkdtemp(prefix="lpr-recovery-")
        self.folder = os.path.join(self.data_home, "quorel-lpr")
        self.xserver = XServer(extra_env={"XDG_DATA_HOME": self.data_home})

    def tearDown(self):
        self.xserver.stop()
        shutil.rmtree(self.data_home, ignore_errors=True)

    def start(self, *args):
        desktop = Desktop(program_path(), self.xserver, args=args)
        wait_until(lambda: desktop.script("return !!document.querySelector('.app:not([aria-busy])');"),
                   what="the page's screen")
        return desktop

    def kept_copies(self):
        """The copies in the data folder, by file name."""
        copies = {}
        for path in glob.glob(os.path.join(self.folder, "recovery-copy*.txt")):
            try:
                with open(path, encoding="utf-8") as kept:
                    copies[os.path.basename(path)] = kept.read()
            except FileNotFoundError:
                pass
        return copies

    def kept_copy(self, holding=""):
        """The one copy holding `holding` (every copy has the "saved" line)."""
        found = [text for text in self.kept_copies().values() if holding in text]
        return found[0] if len(found) == 1 else None

    def edit_plate(self, desktop, plate):
        desktop.click_button("Añadir fila")
        wait_until(lambda: desktop.script("return document.querySelectorAll('tr[data-id]').length;") == 1,
                   what="the added row")
        desktop.type_into('tbody input[data-field="plate"]', plate)
        return wait_until(lambda: self.kept_copy(plate.upper()), what=f"the recovery copy with {plate.upper()}")

    def kill(self, desktop):
        pid = int(desktop.x("xdotool", "getwindowpid", desktop.window).strip())
        os.kill(pid, signal.SIGKILL)
        wait_until(lambda: self.gone(pid), what="the killed program to go")

    @staticmethod
    def gone(pid):
        try:
            with open(f"/proc/{pid}/stat") as status:
                return status.read().rsplit(")", 1)[1].split()[0] == "Z"
        except FileNotFoundError:
            return True

    def offer_of(self, desktop):
        return wait_until(lambda: desktop.script(
            f"const b = {OFFER}; return b ? b.textContent : null;"), what="the offer")

    def restore(self, desktop):
        desktop.script(f"{OFFER}.click();")
        wait_until(lambda: desktop.script("return document.querySelectorAll('tr[data-id]').length;") == 1,
                   what="the restored row")
        return desktop.script("return document.querySelector('tbody input[data-field=\"plate\"]').value;")

    def killed_during_an_edit(self, plate):
        """A program killed once its copy with `plate` is kept; the copy."""
        desktop = self.start()
        try:
            copy = self.edit_plate(desktop, plate)
            self.kill(desktop)
        finally:
            desktop.stop()
        return copy

    def test_a_killed_program_offers_its_list_at_the_next_start(self):
        copy = self.killed_during_an_edit("9999zzz")
        self.assertEqual(self.kept_copy(), copy, "a killed program leaves its copy as it was")

        saved_at = int(re.search(r"^saved (\d+)$", copy, re.MULTILINE).group(1)) / 1000
        second = self.start()
        try:
            # A list made by hand names no file; a start just past midnight reads "ayer".
            self.assertRegex(self.offer_of(second), r"^Recuperar la lista sin exportar \(1 fila\), de (hoy|ayer) a las "
                             + time.strftime("%H:%M", time.localtime(saved_at)) + "$")
            self.assertEqual(self.restore(second), "9999ZZZ")
            self.assertIn("Sin exportar", second.script("return document.querySelector('.stats').textContent;"))
        finally:
            second.stop()

    def test_a_template_opened_after_a_crash_shows_the_offer_and_a_change_keeps_the_copy(self):
        copy = self.killed_during_an_edit("9999zzz")
        # Opened again with a template, as "Abrir con" does: the offer stands
        # beside the file's message, and a change made without answering it
        # leaves the copy for a later start.
        template = os.path.join(self.data_home, "Plantilla.csv")
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "dos_matriculas.csv"),
                    template)
        second = self.start(template)
        try:
            wait_until(lambda: "cargadas desde Plantilla.csv" in second.script(
                "return [...document.querySelectorAll('.banner')].map((b) => b.textContent).join(' ');"),
                what="the file's message")
            self.assertTrue(self.offer_of(second).startswith("Recuperar la lista sin exportar (1 fila), de "))
            second.type_into('tbody input[data-field="plate"]', "1")
            wait_until(lambda: len(self.kept_copies()) == 2, what="the list's own copy beside the one offered")
            self.assertIn(copy, self.kept_copies().values())
        finally:
            second.stop()
        self.assertIn(copy, self.kept_copies().values())

    def test_programs_open_at_once_keep_each_their_own_copy(self):
        first = self.start()
        second = third = None
        try:
            first_copy = self.edit_plate(first, "1111aaa")
            second = self.start()
            self.assertEqual(second.invoke("recovery_read", {}), ["ok", None], "the first program is alive")
            self.assertIsNone(second.script(f"return {OFFER};"))
            self.edit_plate(second, "2222bbb")
            self.assertEqual(self.kept_copy("1111AAA"), first_copy, "the second copy is one of its own")
            self.kill(first)
            third = self.start()
            self.offer_of(third)
            self.assertEqual(self.restore(third), "1111AAA")
            self.assertIsNotNone(self.kept_copy("2222BBB"), "the live program's copy stays")
        finally:
            for desktop in (third, second, first):
                if desktop is not None:
                    desktop.stop()


if __name__ == "__main__":
    unittest.main()
