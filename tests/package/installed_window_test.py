#!/usr/bin/env python3
"""The installed desktop program in a real window under Xvfb: started as its
desktop entry starts it, its window maps with its title and the entry's
window class; driven through WebKit's WebDriver, its page is drawn from the
files compiled into it.

Usage: tests/package/installed_window_test.py [-v]   (LPR_PROGRAM and
LPR_DESKTOP_ENTRY name the installed program and desktop entry)"""
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "host", "tests"))
from desktop import Desktop, XServer, have_tools, wait_until  # noqa: E402

PROGRAM = os.environ.get("LPR_PROGRAM", "/usr/bin/quorel-lpr")
ENTRY = os.environ.get("LPR_DESKTOP_ENTRY", "/usr/share/applications/com.quorel.lpr.desktop")


def entry_fields():
    with open(ENTRY, encoding="utf-8") as entry:
        return dict(line.rstrip("\n").split("=", 1) for line in entry if "=" in line)


class InstalledProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = XServer()
        cls.entry = entry_fields()

    @classmethod
    def tearDownClass(cls):
        cls.xserver.stop()

    def setUp(self):
        # A window of the previous run may linger for a moment; it must not
        # stand in for this run's.
        wait_until(lambda: self.find_window(self.xserver.env()) is None, what="no program window on the screen")

    def find_window(self, env):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorel LPR$"], env=env,
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def test_started_from_its_desktop_entry(self):
        # As a launcher would: the entry's command line, from the root folder,
        # with a plain session environment and no build tree around.
        env = {"DISPLAY": self.xserver.display, "PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": os.environ["HOME"],
               "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1", "LANG": "C.UTF-8"}
        errors = tempfile.TemporaryFile()
        program = subprocess.Popen(shlex.split(self.entry["Exec"]), cwd="/", env=env,
                                   stdout=subprocess.DEVNULL, stderr=errors)
        try:
            window = wait_until(lambda: "ended" if program.poll() is not None else self.find_window(env),
                                timeout=30, what="the program's window")
            if window == "ended":
                errors.seek(0)
                self.fail(f"the program ended with status {program.returncode}: {errors.read().decode(errors='replace')}")
            classes = subprocess.run(["xprop", "-id", window, "WM_CLASS"], env=env, capture_output=True,
                                     text=True).stdout
            self.assertIn(f'"{self.entry["StartupWMClass"]}"', classes)
        finally:
            program.terminate()
            program.wait(10)
            errors.close()

    def test_page_is_drawn_from_the_embedded_files(self):
        desktop = Desktop(PROGRAM, self.xserver)
        try:
            wait_until(lambda: desktop.script("return !!document.querySelector('#root > *');"), timeout=30,
                       what="the page's screen")
            facts = desktop.script(
                "return [location.href, document.title, typeof window.lprHost,"
                " [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Importar')];")
            self.assertEqual(facts, ["lpr://app/index.html", "Quorel LPR", "object", True])
            # The logo and the stylesheet come from the program's own table.
            wait_until(lambda: desktop.script(
                "const logo = document.querySelector('img[src=\"/logo.png\"]');"
                "return logo && logo.complete && logo.naturalWidth === 163 && document.styleSheets.length > 0;"),
                what="the logo and the stylesheet")
        finally:
            desktop.stop()


if __name__ == "__main__":
    if not have_tools():
        print("the window test needs Xvfb, WebKitWebDriver, xdotool, xclip, xprop and xwininfo", file=sys.stderr)
        sys.exit(1)
    unittest.main()
