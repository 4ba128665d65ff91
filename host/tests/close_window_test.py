#!/usr/bin/python3
"""Closing the desktop program's window as a window manager asks it to (a
WM_DELETE_WINDOW client message), in a real window under Xvfb: without
unexported changes the program ends at once; with them a native box asks
first, where Cancel keeps the window and the list and leaving ends the
program with status 0, also when the page cannot answer.

The program runs as a user starts it, not under WebKit's automation (whose
pages never raise the leave question), and is used with real key presses:
WebKit asks on leaving only a page the user has used. What the list holds
is read back from the CSV it exports.

Usage: host/tests/close_window_test.py [-v]   (LPR_PROGRAM may point
elsewhere than build/bin/quorel-lpr; LPR_SCREENSHOT_DIR keeps a screen of
each box)"""
import os
import re
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import PlainRun, XServer, have_tools, program_path, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "dos_matriculas.csv")
SCREENSHOTS = os.environ.get("LPR_SCREENSHOT_DIR")
# Longer than the program waits for a silent page before it asks by itself.
SILENT_PAGE_BOX_SECONDS = 10


def have_xlib():
    try:
        import Xlib.display  # noqa: F401
    except ImportError:
        return False
    return True


class CloseWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xserver = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.xserver.stop()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lpr-close-")
        self.template = os.path.join(self.folder, "Plantilla.csv")
        shutil.copy(FIXTURE, self.template)
        self.stopped = []
        self.run = PlainRun(program_path(), self.xserver, args=[self.template])

    def tearDown(self):
        for pid in self.stopped:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
        self.run.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    # Using the program -----------------------------------------------------

    def keys(self, *names):
        self.run.x("xdotool", "windowfocus", "--sync", self.run.window)
        self.run.x("xdotool", "key", "--clearmodifiers", *names)

    def type_plate(self, plate):
        """A new row (Ctrl+N gives its plate field the keyboard) and its plate."""
        self.keys("ctrl+n")
        time.sleep(0.3)
        self.run.x("xdotool", "type", "--delay", "30", plate)

    def wait_for_the_list(self):
        """Waits until the page has imported the start file: only then does
        Ctrl+S open the save dialog."""
        def export_opens():
            self.keys("ctrl+s")
            try:
                return wait_until(lambda: self.run.find_window("Guardar CSV LPR"), timeout=2)
            except AssertionError:
                return None
        wait_until(export_opens, timeout=60, interval=0, what="the start file's list")
        self.run.cancel_file_dialog("Guardar CSV LPR")

    def exported_plates(self):
        """The plates of the list as it exports now (exporting clears the
        unexported-changes mark)."""
        target = os.path.join(self.folder, f"exportado-{time.monotonic_ns()}.csv")
        self.keys("ctrl+s")
        self.run.answer_file_dialog("Guardar CSV LPR", target, save=True)

        def written():
            try:
                with open(target, encoding="utf-8", newline="") as exported:
                    return exported.read()
            except FileNotFoundError:
                return ""
        text = wait_until(written, what="the exported file")
        return [line.split(",")[1] for line in text.split("\r\n")[1:] if line]

    # What the test sees ----------------------------------------------------

    def boxes(self):
        """The visible windows that stand over the program's window."""
        run = self.run
        found = []
        for window in run.x("xdotool", "search", "--onlyvisible", "--name", "^Quorel LPR$", check=False).split():
            transient = run.x("xprop", "-id", window, "WM_TRANSIENT_FOR", check=False)
            if window != run.window and re.search(r"window id # " + hex(int(run.window)) + r"\b", transient):
                found.append(window)
        return found

    def wait_for_box(self, name, timeout=20):
        box = wait_until(lambda: next(iter(self.boxes()), None), timeout=timeout, what=f"the box ({name})")
        self.assertEqual(len(self.boxes()), 1)
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            time.sleep(0.3)  # drawn
            self.run.screenshot(os.path.join(SCREENSHOTS, f"close-{name}.png"))
            self.run.screenshot(os.path.join(SCREENSHOTS, f"close-{name}-box.png"), window=box)
        return box

    def answer_box(self, box, key):
        self.run.x("xdotool", "windowfocus", "--sync", box)
        self.run.x("xdotool", "key", "--clearmodifiers", key)
        wait_until(lambda: box not in self.boxes(), what="the box to close")

    def assert_still_open(self):
        self.assertIsNone(self.run.process.poll())
        self.assertIn(self.run.window, self.run.main_windows())

    def assert_ends_with_status_0(self, within):
        started = time.monotonic()
        self.assertEqual(self.run.process.wait(within), 0)
        return time.monotonic() - started

    def stop_web_process(self):
        """Stops the program's web process, as a page that does not answer."""
        children = []
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except (OSError, ValueError):
                continue
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read().strip()
            if int(fields[1]) == self.run.process.pid and name.startswith("WebKitWebProces"):
                children.append(int(entry))
        self.assertTrue(children, "no web process found")
        for pid in children:
            os.kill(pid, signal.SIGSTOP)
            self.stopped.append(pid)

    def resume_web_process(self):
        for pid in self.stopped:
            os.kill(pid, signal.SIGCONT)
        self.stopped = []

    # Cases -----------------------------------------------------------------

    def test_without_changes_the_program_ends_at_once(self):
        # First while the page is still loading, then with the list shown and used.
        for loaded in (False, True):
            with self.subTest(loaded=loaded):
                if loaded:
                    self.run = PlainRun(program_path(), self.xserver, args=[self.template])
                    self.wait_for_the_list()
                self.run.request_close()
                seconds = self.assert_ends_with_status_0(within=5)
                print(f"\n  loaded={loaded}: ended {seconds:.2f} s after the close request", file=sys.stderr)

    def test_with_changes_a_native_box_asks_and_cancel_keeps_the_list(self):
        self.wait_for_the_list()
        self.type_plate("9999ZZZ")
        # Requests that come while one is being answered ask no second time.
        self.run.request_close()
        self.run.request_close()
        box = self.wait_for_box("asked")
        self.run.request_close()
        time.sleep(0.5)
        self.assertEqual(self.boxes(), [box])

        self.answer_box(box, "Escape")
        self.assert_still_open()
        self.assertEqual(self.exported_plates(), ["1234ABC", "5678XYZ", "9999ZZZ"])

        # After the export nothing is unexported: a new change asks again,
        # and leaving ends the program with status 0.
        self.type_plate("8888YYY")
        self.run.request_close()
        box = self.wait_for_box("asked-again")
        self.answer_box(box, "alt+s")
        self.assert_ends_with_status_0(within=10)

    def test_export_and_leave_saves_first_and_a_cancelled_save_keeps_the_window(self):
        self.wait_for_the_list()
        self.type_plate("9999ZZZ")
        self.run.request_close()
        box = self.wait_for_box("export-and-leave")
        self.answer_box(box, "alt+e")  # "_Exportar y salir"
        # Beside the template, never over it; cancelling the save keeps everything.
        self.run.cancel_file_dialog("Guardar CSV LPR")
        time.sleep(0.5)
        self.assert_still_open()

        self.run.request_close()
        box = self.wait_for_box("export-and-leave-again")
        self.answer_box(box, "alt+e")
        target = os.path.join(self.folder, "Plantilla (sistema).csv")
        self.run.answer_file_dialog("Guardar CSV LPR", target, save=True)
        self.assert_ends_with_status_0(within=10)
        with open(target, encoding="utf-8", newline="") as exported:
            plates = [line.split(",")[1] for line in exported.read().split("\r\n")[1:] if line]
        self.assertEqual(plates, ["1234ABC", "5678XYZ", "9999ZZZ"])
        with open(self.template, "rb") as template, open(FIXTURE, "rb") as fixture:
            self.assertEqual(template.read(), fixture.read())

    def test_a_page_that_does_not_answer_is_asked_for_natively(self):
        self.wait_for_the_list()
        self.type_plate("9999ZZZ")
        self.stop_web_process()
        self.run.request_close()
        box = self.wait_for_box("silent-page", timeout=SILENT_PAGE_BOX_SECONDS)
        self.answer_box(box, "Escape")
        self.assert_still_open()
        # Asked again while the page is still silent, the program asks at once.
        self.run.request_close()
        box = self.wait_for_box("silent-page-again", timeout=2)
        self.answer_box(box, "Escape")
        self.assert_still_open()
        # Once it runs again the page answers that request with its own
        # question, which the user has already answered: nothing more asks.
        self.resume_web_process()
        self.assertEqual(self.exported_plates(), ["1234ABC", "5678XYZ", "9999ZZZ"])
        self.assertEqual(self.boxes(), [])
        self.assert_still_open()

        # Leaving while the page is stopped still ends the program.
        self.type_plate("8888YYY")
        self.stop_web_process()
        self.run.request_close()
        box = self.wait_for_box("silent-page-left", timeout=SILENT_PAGE_BOX_SECONDS)
        self.answer_box(box, "alt+s")
        self.assert_ends_with_status_0(within=10)

    def test_a_close_during_the_pages_own_question_asks_once_it_is_answered(self):
        self.wait_for_the_list()
        self.type_plate("9999ZZZ")
        # Importing over unexported changes asks first, in a native box.
        self.keys("ctrl+o")
        self.run.answer_file_dialog("Abrir plantilla LPR", self.template)
        question = self.wait_for_box("replace-question")
        self.run.request_close()
        time.sleep(0.5)
        self.assertEqual(self.boxes(), [question])
        self.answer_box(question, "Escape")  # keep the list
        box = self.wait_for_box("asked-after-question")
        self.assertNotEqual(box, question)
        self.answer_box(box, "Escape")
        self.assert_still_open()
        self.assertEqual(self.exported_plates(), ["1234ABC", "5678XYZ", "9999ZZZ"])


if __name__ == "__main__":
    if not (have_tools() and have_xlib()):
        print("close tests need Xvfb, WebKitWebDriver, xdotool, xclip, xprop, xwininfo and Debian's python3-xlib"
              " (run with /usr/bin/python3)", file=sys.stderr)
        sys.exit(1)
    unittest.main()
