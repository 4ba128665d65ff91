#!/usr/bin/env python3
"""End-to-end check of the recovery copy in the desktop program, in a real
window under Xvfb: a list edited by hand is kept in the user's data folder
shortly after the edit, survives the program being killed (SIGKILL), and is
offered in the banner at the next start; restoring it gives the edited row
back, as an unexported change.

Usage: host/tests/recovery_window_test.py [-v]   (LPR_PROGRAM may point
elsewhere than build/bin/quorel-lpr)"""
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

OFFER = ".banner button.banner-action"


@unittest.skipUnless(have_tools(), "needs Xvfb, WebKitWebDriver, xdotool, xclip, xprop and xwininfo")
class RecoveryWindowTest(unittest.TestCase):
    def setUp(self):
        self.data_home = tempfile.mkdtemp(prefix="lpr-recovery-")
        self.copy = os.path.join(self.data_home, "quorel-lpr", "recovery-copy.txt")
        self.xserver = XServer(extra_env={"XDG_DATA_HOME": self.data_home})

    def tearDown(self):
        self.xserver.stop()
        shutil.rmtree(self.data_home, ignore_errors=True)

    def start(self):
        desktop = Desktop(program_path(), self.xserver)
        wait_until(lambda: desktop.script("return !!document.querySelector('.app:not([aria-busy])');"),
                   what="the page's screen")
        return desktop

    def kept_copy(self):
        try:
            with open(self.copy, encoding="utf-8") as kept:
                return kept.read()
        except FileNotFoundError:
            return None

    def test_a_killed_program_offers_its_list_at_the_next_start(self):
        first = self.start()
        try:
            first.click_button("Añadir fila")
            wait_until(lambda: first.script("return document.querySelectorAll('tr[data-id]').length;") == 1,
                       what="the added row")
            first.type_into('tbody input[placeholder="3339HMH"]', "9999zzz")
            copy = wait_until(lambda: (self.kept_copy() or "") if "9999ZZZ" in (self.kept_copy() or "") else None,
                              what="the recovery copy with the edit")
            pid = int(first.x("xdotool", "getwindowpid", first.window).strip())
            os.kill(pid, signal.SIGKILL)
            wait_until(lambda: first.find_window("Quorel LPR") is None, what="the killed window to go")
        finally:
            first.stop()
        self.assertEqual(self.kept_copy(), copy, "a killed program leaves its copy as it was")

        saved_at = int(re.search(r"^saved (\d+)$", copy, re.MULTILINE).group(1)) / 1000
        second = self.start()
        try:
            offer = wait_until(lambda: second.script(
                f"const b = document.querySelector('{OFFER}'); return b ? b.textContent : null;"), what="the offer")
            self.assertEqual(offer, "Recuperar la lista sin exportar de las " + time.strftime("%H:%M",
                                                                                       time.localtime(saved_at)))
            second.script(f"document.querySelector('{OFFER}').click();")
            wait_until(lambda: second.script("return document.querySelectorAll('tr[data-id]').length;") == 1,
                       what="the restored row")
            self.assertEqual(second.script(
                "return document.querySelector('tbody input[placeholder=\"3339HMH\"]').value;"), "9999ZZZ")
            self.assertIn("Sin exportar", second.script("return document.querySelector('.stats').textContent;"))
        finally:
            second.stop()


if __name__ == "__main__":
    unittest.main()
