#!/usr/bin/env python3
"""The page's core when its load fails, in the desktop program's real window
under Xvfb: the program is started with a preloaded library that answers
its first requests for the core's .wasm with a load error. A load that
fails once is tried again at once and the list works; a load that fails
twice shows why in the banner with "Reintentar", which loads it and then
imports the file the program was started with. Each failure's reason is on
the program's standard error.

Usage: host/tests/core_load_window_test.py [-v]   (LPR_PROGRAM and
LPR_REFUSE_CORE_LOADS_LIBRARY may point elsewhere than build/)"""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, XServer, have_tools, program_path, wait_until  # noqa: E402

BUILD = os.path.dirname(os.path.dirname(program_path()))
REFUSING_LIBRARY = os.environ.get("LPR_REFUSE_CORE_LOADS_LIBRARY",
                                  os.path.join(BUILD, "host-test", "host", "lpr-refuse-core-loads.so"))
FAILURE_LINE = "Quorel LPR: the page's core did not load: "
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "dos_matriculas.csv")


@unittest.skipUnless(have_tools(), "needs Xvfb, WebKitWebDriver, xdotool, xclip, xprop and xwininfo")
class CoreLoadWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.xserver.stop()

    def start(self, refused_loads, args=()):
        """The program, with its first `refused_loads` requests for the core refused."""
        self.xserver.extra_env = {"LD_PRELOAD": REFUSING_LIBRARY, "LPR_REFUSE_CORE_LOADS": str(refused_loads)}
        desktop = Desktop(program_path(), self.xserver, args=args)
        self.addCleanup(desktop.stop)
        wait_until(lambda: desktop.script("return !!document.querySelector('#root > *');"), what="the page's screen")
        return desktop

    def wait_for_the_core(self, desktop):
        wait_until(lambda: desktop.script("return !document.querySelector('.app[aria-busy]');"), timeout=30,
                   what="the core to load or fail")

    def assert_list_works(self, desktop):
        desktop.click_button("Añadir fila")
        wait_until(lambda: desktop.script("return document.querySelectorAll('tr[data-id]').length;") == 1,
                   what="the added row")

    def test_a_load_that_fails_once_is_tried_again_unseen(self):
        d = self.start(refused_loads=1)
        self.wait_for_the_core(d)
        self.assertIsNone(d.banner())
        self.assert_list_works(d)
        failures = wait_until(d.core_failures, what="the failure on standard error")
        self.assertEqual(len(failures), 1, failures)
        self.assertTrue(failures[0].startswith(FAILURE_LINE + "TypeError: "), failures)

    def test_a_load_that_fails_twice_shows_why_and_reintentar_loads_it(self):
        folder = tempfile.mkdtemp(prefix="lpr-core-load-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        template = os.path.join(folder, "Plantilla.csv")
        shutil.copy(FIXTURE, template)
        d = self.start(refused_loads=2, args=[template])
        self.wait_for_the_core(d)
        banner = d.banner()
        self.assertRegex(banner, r"^No se pudo cargar el programa\. Motivo: TypeError: .+Reintentar\s*Cerrar$")
        failures = wait_until(lambda: len(d.core_failures()) == 2 and d.core_failures(),
                              what="both failures on standard error")
        reason = failures[0][len(FAILURE_LINE):]
        self.assertIn(reason, banner)
        self.assertEqual(failures, [FAILURE_LINE + reason] * 2)

        # The start file waited for the core: imported once it loads.
        d.click_button("Reintentar")
        self.wait_for_the_core(d)
        wait_until(lambda: d.script("return document.querySelectorAll('tr[data-id]').length;") == 2,
                   what="the start file's rows")
        self.assertEqual(d.banner(), "2 matrículas cargadas desde Plantilla.csvVer informeCerrar")
        self.assertEqual(len(d.core_failures()), 2)


if __name__ == "__main__":
    unittest.main()
