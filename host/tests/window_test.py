#!/usr/bin/env python3
"""End-to-end tests of the desktop program in a real window under Xvfb: the
window's title and size limits, the bridge as the page sees it and as frames
inside the page do not, an import
through the open dialog and an export through the save dialog compared byte
for byte, and a file dropped from another program.

Usage: host/tests/window_test.py [-v]   (LPR_PROGRAM, LPR_DRAG_SOURCE and
LPR_SCREENSHOT_DIR may point elsewhere than build/)"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, PlainRun, XServer, have_tools, program_path, wait_until  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "dos_matriculas.csv")
SCREENSHOTS = os.environ.get("LPR_SCREENSHOT_DIR")
HEADER = "No.,Plate No.,Parking Card Number,Owner Name,Start time,End time,Status,\r\n"


def row_count(desktop):
    return desktop.script("return document.querySelectorAll('tr[data-id]').length;")


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A stand-in default application for web and mail addresses, which
        # notes every address handed to it.
        cls.system = tempfile.mkdtemp(prefix="lpr-system-")
        cls.handed_over = os.path.join(cls.system, "handed-over.txt")
        os.makedirs(os.path.join(cls.system, "data", "applications"))
        os.makedirs(os.path.join(cls.system, "config"))
        with open(os.path.join(cls.system, "data", "applications", "lpr-test-browser.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Test browser\n"
                        f"Exec=/bin/sh -c 'echo \"$1\" >> {cls.handed_over}' sh %u\n"
                        "MimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;\n")
        with open(os.path.join(cls.system, "config", "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n" + "".join(
                f"x-scheme-handler/{scheme}=lpr-test-browser.desktop\n" for scheme in ("https", "http", "mailto")))
        cls.xserver = XServer(extra_env={"XDG_DATA_HOME": os.path.join(cls.system, "data"),
                                         "XDG_CONFIG_HOME": os.path.join(cls.system, "config")})

    @classmethod
    def tearDownClass(cls):
        cls.xserver.stop()
        shutil.rmtree(cls.system, ignore_errors=True)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lpr-window-")
        self.desktop_program = program_path()
        self.desktop = Desktop(self.desktop_program, self.xserver)
        # The page is ready once its screen is drawn.
        wait_until(lambda: self.desktop.script("return !!document.querySelector('#root > *');"),
                   what="the page's screen")

    def tearDown(self):
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            self.desktop.screenshot(os.path.join(SCREENSHOTS, self.id().rsplit(".", 1)[-1] + ".png"))
        self.desktop.stop()
        # A recovery copy left by this run would be offered to the next test's.
        shutil.rmtree(os.path.join(self.system, "data", "quorel-lpr"), ignore_errors=True)
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_window_title_size_and_limits(self):
        window = self.desktop.window
        self.assertEqual(self.desktop.x("xdotool", "getwindowname", window).strip(), "Quorel LPR")
        info = self.desktop.x("xwininfo", "-id", window)
        self.assertRegex(info, r"Width: 1280\b")
        self.assertRegex(info, r"Height: 800\b")
        hints = self.desktop.x("xprop", "-id", window, "WM_NORMAL_HINTS", "WM_CLASS", "_NET_WM_ICON")
        self.assertIn("program specified minimum size: 920 by 560", hints)
        self.assertNotRegex(hints, r"maximum size")
        self.assertIn('"com.quorel.lpr"', hints)
        self.assertIn("Icon (16 x 16)", hints)
        # The page's own title does not replace the window's.
        self.desktop.script("document.title = 'otro título';")
        time.sleep(0.3)
        self.assertEqual(self.desktop.x("xdotool", "getwindowname", window).strip(), "Quorel LPR")

    def test_page_runs_in_a_secure_context_of_its_own(self):
        facts = self.desktop.script(
            "return [location.href, window.isSecureContext, typeof crypto.randomUUID, typeof window.lprHost,"
            " !!document.querySelector('script[type=module]')];")
        self.assertEqual(facts, ["lpr://app/index.html", True, "function", "object", True])
        # The content security policy admits the program's own files only.
        blocked = self.desktop.call(
            "const inline = document.createElement('script'); inline.textContent = 'window.inlineRan = true;';"
            "document.head.append(inline);"
            "let evaluated = true; try { eval('1'); } catch (error) { evaluated = false; }"
            "fetch('lpr://app/missing.js').then((response) => done([!!window.inlineRan, evaluated, response.status]));")
        self.assertEqual(blocked, [False, False, 404])
        # Other addresses are refused: the window stays on the page.
        self.desktop.script("location.href = 'https://example.org/';")
        time.sleep(0.5)
        self.assertEqual(self.desktop.script("return location.href;"), "lpr://app/index.html")
        self.assertEqual(self.desktop.script("return window.open('lpr://app/index.html');"), None)

    def test_links_that_open_a_new_window_go_to_the_default_application(self):
        d = self.desktop
        d.script(
            "const add = (id, href, target) => { const a = document.createElement('a'); a.id = id; a.href = href;"
            " if (target) a.target = target; a.textContent = id; document.body.append(a); };"
            "add('blank', 'https://example.org/ayuda', '_blank'); add('mail', 'mailto:soporte@example.org', '_blank');"
            "add('file', 'file:///etc/hostname', '_blank'); add('plain', 'https://example.org/plain');")
        for link in ("blank", "mail", "file", "plain"):
            d.request("POST", f"/session/{d.session}/element/{d.element('#' + link)}/click", {})
        wait_until(lambda: os.path.exists(self.handed_over) and len(open(self.handed_over).read().split()) >= 3,
                   what="the addresses handed to the system")
        time.sleep(0.5)
        with open(self.handed_over) as handed:
            self.assertEqual(sorted(handed.read().split()), [
                "https://example.org/ayuda", "https://example.org/plain", "mailto:soporte@example.org"])
        self.assertEqual(d.script("return location.href;"), "lpr://app/index.html")
        self.assertEqual(len(self.main_windows()), 1)

    def test_bridge_answers_and_rejects_with_plain_text(self):
        d = self.desktop
        data = os.path.join(self.folder, "bytes.bin")
        with open(data, "wb") as out:
            out.write(bytes([0, 255, 80, 75, 3, 4]))
        # The bytes arrive as a Uint8Array, which the page copies into its buffer.
        read = d.call("window.lprHost.invoke('read_file_bytes', {path: arguments[0]}).then("
                      "(bytes) => done([bytes instanceof Uint8Array, Array.from(Uint8Array.from(bytes))]));", data)
        self.assertEqual(read, [True, [0, 255, 80, 75, 3, 4]])
        open(os.path.join(self.folder, "empty"), "wb").close()
        empty = d.call("window.lprHost.invoke('read_file_bytes', {path: arguments[0]}).then("
                       "(bytes) => done(Uint8Array.from(bytes).length));", os.path.join(self.folder, "empty"))
        self.assertEqual(empty, 0)
        # A content of several pieces arrives whole and in order, through the
        # program's part in the web process.
        large = os.path.join(self.folder, "large.bin")
        size = 9 * 1024 * 1024 + 3
        with open(large, "wb") as out:
            out.write(bytes((index * 7 + (index >> 12)) & 255 for index in range(size)))
        whole = d.call("window.lprHost.invoke('read_file_bytes', {path: arguments[0]}).then((bytes) => {"
                       " let wrong = -1;"
                       " for (let i = 0; i < bytes.length; i++) if (bytes[i] !== ((i * 7 + (i >> 12)) & 255)) {"
                       "  wrong = i; break; }"
                       " done([bytes.length, wrong]); }, (reason) => done(String(reason)));", large)
        self.assertEqual(whole, [size, -1])
        self.assertTrue(self.web_process_has_the_programs_part())

        missing = d.invoke("read_file_bytes", {"path": os.path.join(self.folder, "missing.xlsx")})
        self.assertEqual(missing[0], "rejected")
        self.assertEqual(missing[2:], ["string", False])
        self.assertRegex(missing[1], r"^No se pudo leer el archivo: .+ \(os error 2\)$")

        target = os.path.join(self.folder, "salida ñ.csv")
        text = "No.,Matrícula\r\n1,ÑAB\r\n"
        self.assertEqual(d.invoke("write_file_text", {"path": target, "contents": text, "extra": 1}), ["ok", None])
        with open(target, "rb") as written:
            self.assertEqual(written.read(), text.encode("utf-8"))

        for command, args, mention in [
            ("read_file_byte", {}, "read_file_byte"),
            ("read_file_bytes", {"path": 7}, "path"),
            ("write_file_text", {"contents": "x"}, "path"),
            ("write_file_text", {"path": os.path.join(self.folder, "never.csv")}, "contents"),
        ]:
            answer = d.invoke(command, args)
            self.assertEqual(answer[0], "rejected", command)
            self.assertEqual(answer[2], "string", command)
            self.assertIn(mention, answer[1], command)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "never.csv")))

    def web_process_has_the_programs_part(self):
        """Whether a web process of this run loaded the program's part."""
        parents = {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
                except OSError:
                    continue
        for pid in parents:
            ancestor = pid
            while ancestor in parents and ancestor > 1 and ancestor != self.desktop.driver.pid:
                ancestor = parents[ancestor]
            if ancestor != self.desktop.driver.pid:
                continue
            try:
                with open(f"/proc/{pid}/maps") as maps:
                    if "libquorel-lpr-web-process.so" in maps.read():
                        return True
            except OSError:
                continue
        return False

    def test_named_pipe_is_refused_at_once(self):
        d = self.desktop
        pipe = os.path.join(self.folder, "tuberia.csv")
        os.mkfifo(pipe)
        started = time.monotonic()
        answer = d.invoke("read_file_bytes", {"path": pipe})
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual(answer[0], "rejected")
        self.assertEqual(answer[1], "No se pudo leer el archivo: not a file that can be read whole: "
                                    "the path names a named pipe")
        self.assertEqual(d.invoke("read_file_bytes", {"path": pipe})[0], "rejected")  # still answering

    def frame_facts(self, css):
        """What a script inside the frame `css` finds of the host."""
        d = self.desktop
        d.request("POST", f"/session/{d.session}/frame",
                  {"id": {"element-6066-11e4-a52e-4f735466cecf": d.element(css)}})
        try:
            return d.call(
                "const handlers = window.webkit && window.webkit.messageHandlers;"
                "let top; try { top = typeof window.top.lprHost; } catch (error) { top = error.name; }"
                "let posted = 'no handler';"
                "if (handlers && handlers.lprHost) posted = 'handler reached';"
                "const fake = new MessageChannel();"
                "fake.port1.onmessage = () => { posted = 'port answered'; };"
                "try { window.top.postMessage('lpr-host-port', '*', [fake.port2]); } catch (error) {}"
                "let topTake; try { topTake = typeof window.top.lprTakeHostBytes; }"
                " catch (error) { topTake = error.name; }"
                "setTimeout(() => done([typeof window.lprHost, typeof (handlers && handlers.lprHost), top, posted,"
                " String(window.origin), typeof window.lprTakeHostBytes, topTake]), 300);")
        finally:
            d.request("POST", f"/session/{d.session}/frame/parent", {})

    def test_only_the_pages_main_frame_reaches_the_host(self):
        d = self.desktop
        # The page's own world has the bridge, not the host's message handler,
        # and the bridge alone keeps the web process's way of taking contents.
        self.assertEqual(d.script("return [typeof window.lprHost.invoke,"
                                  " typeof (window.webkit && window.webkit.messageHandlers"
                                  " && window.webkit.messageHandlers.lprHost), typeof window.lprTakeHostBytes];"),
                         ["function", "undefined", "undefined"])
        d.script("for (const [id, sandbox] of [['opaque', 'allow-scripts'], ['same', null]]) {"
                 " const frame = document.createElement('iframe'); frame.id = id;"
                 " if (sandbox) frame.setAttribute('sandbox', sandbox);"
                 " frame.srcdoc = '<p>marco</p>'; document.body.append(frame); }")
        wait_until(lambda: d.script("return ['opaque', 'same'].every((id) =>"
                                    " { try { const f = document.getElementById(id); return f.contentDocument === null"
                                    " || f.contentDocument.readyState === 'complete'; } catch (e) { return true; } });"),
                   what="the frames")
        time.sleep(0.5)
        # A sandboxed frame has an opaque origin: no bridge, no handler, no
        # way into the page's window, and a port it posts to the page is ignored.
        # Nor does it get the web process's way of taking a file's content.
        self.assertEqual(self.frame_facts("#opaque"), ["undefined", "undefined", "SecurityError", "no handler", "null",
                                                       "undefined", "SecurityError"])
        # A frame of the page's own origin gets no bridge or handler of its own
        # either, and finds no way of taking contents in the page's window.
        same = self.frame_facts("#same")
        self.assertEqual(same[:2], ["undefined", "undefined"])
        self.assertEqual(same[5:], ["undefined", "undefined"])
        # The page still reaches the host through its own bridge.
        data = os.path.join(self.folder, "uno.bin")
        with open(data, "wb") as out:
            out.write(b"\x01")
        read = d.call("window.lprHost.invoke('read_file_bytes', {path: arguments[0]}).then("
                      "(bytes) => done(Array.from(bytes)), (reason) => done(String(reason)));", data)
        self.assertEqual(read, [1])
        # A call with content goes to the host's scheme with a secret that
        # only the bridge holds: without it, nothing runs.
        refused = d.call("fetch('/.host/call', {method: 'POST', body: new Uint8Array([1]), headers: {"
                         " 'X-Lpr-Secret': '0'.repeat(32), 'X-Lpr-Call': '{\"command\":\"dialog_save\",\"args\":{}}'}})"
                         ".then((answer) => answer.json()).then(done, (reason) => done(String(reason)));")
        self.assertEqual(refused, {"ok": False, "error": "host calls are only accepted from the program's own page"})
        # Through the bridge, 3 MB of content reach the command whole (which
        # then refuses content it does not take, before any dialog).
        self.assertEqual(d.call("window.lprHost.invoke('dialog_save', {}, new Uint8Array(3 << 20))"
                                ".then(done, (reason) => done(String(reason)));"),
                         "command `dialog_save` takes no content")

    def test_import_edit_and_export_through_the_native_dialogs(self):
        d = self.desktop
        source = os.path.join(self.folder, "Plantilla ñ.csv")
        shutil.copy(FIXTURE, source)

        d.click_button("Importar")
        d.answer_file_dialog("Abrir plantilla LPR", source)
        wait_until(lambda: row_count(d) == 2, what="two rows in the table")

        d.type_into("tr[data-id]:first-child td:nth-child(3) input", "9999ZZZ")
        wait_until(lambda: d.script("return document.body.textContent.includes('Sin exportar');"),
                   what="the unexported-changes mark")

        target = os.path.join(self.folder, "exportado.csv")
        d.click_button("Exportar CSV")
        d.answer_file_dialog("Guardar CSV LPR", target, save=True)
        wait_until(lambda: os.path.exists(target), what="the exported file")
        wait_until(lambda: (d.banner() or "").startswith("CSV guardado (2 filas) en exportado.csv."), what="the saved message")
        with open(target, "rb") as written:
            self.assertEqual(written.read(), (
                HEADER
                + '1,9999ZZZ,7,"Garaje ""Sur"", plaza 4",2024-01-01 00:00:00,-,Active\r\n'
                + "2,5678XYZ,,Taller Norte,-,2025-12-31 23:59:59,Inactive\r\n").encode("utf-8"))
        self.assertEqual(os.listdir(self.folder).count("exportado.csv"), 1)
        self.assertEqual(sorted(os.listdir(self.folder)), ["Plantilla ñ.csv", "exportado.csv"])

    def test_dialogs_speak_spanish_and_replacing_a_file_is_asked_with_cancel_first(self):
        # The test machine's language is C (English): the buttons are the program's own.
        d = self.desktop
        d.click_button("Añadir fila")  # taken once the core has loaded
        wait_until(lambda: row_count(d) == 1, what="the added row")
        d.type_into('tbody input[data-field="plate"]', "1234ABC")
        target = os.path.join(self.folder, "existente.csv")
        with open(target, "wb") as existing:
            existing.write(b"lo de antes\r\n")

        def keys(window, *names):
            d.x("xdotool", "windowfocus", "--sync", window)
            d.x("xdotool", "key", "--clearmodifiers", *names)

        def save_as(path):
            dialog = wait_until(lambda: d.find_window("Guardar CSV LPR"), what="the save dialog")
            time.sleep(0.5)
            clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE,
                                    env=d.env)
            clip.communicate(path.encode())
            keys(dialog, "ctrl+a", "ctrl+v")
            time.sleep(0.3)
            keys(dialog, "alt+g")  # "_Guardar"
            return dialog

        d.click_button("Exportar CSV")
        save_as(target)
        box = wait_until(lambda: self.box_over(d.window), what="the replace question")
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            time.sleep(0.3)
            d.screenshot(os.path.join(SCREENSHOTS, "replace-question.png"), window=box)
        keys(box, "Return")  # "Cancelar" is the default: back to the dialog, the file kept
        wait_until(lambda: self.box_over(d.window) is None, what="the question to close")
        save_as(target)
        box = wait_until(lambda: self.box_over(d.window), what="the replace question again")
        with open(target, "rb") as kept:
            self.assertEqual(kept.read(), b"lo de antes\r\n")
        keys(box, "alt+r")  # "_Reemplazar"
        wait_until(lambda: (d.banner() or "").startswith("CSV guardado (1 filas) en existente.csv."),
                   what="the saved message")
        with open(target, "rb") as written:
            self.assertEqual(written.read(), (HEADER + "1,1234ABC,1,,-,-,Active\r\n").encode("utf-8"))

        # The open dialog's cancel button is "_Cancelar".
        d.click_button("Importar")
        dialog = wait_until(lambda: d.find_window("Abrir plantilla LPR"), what="the open dialog")
        time.sleep(0.5)
        keys(dialog, "alt+c")
        wait_until(lambda: d.find_window("Abrir plantilla LPR") is None, what="the open dialog to close")

    def test_window_starts_within_a_short_screens_work_area(self):
        # A 1366 × 768 laptop: 800 is taller than the screen less a title bar.
        screen = XServer(size="1366x768x24")
        try:
            run = PlainRun(program_path(), screen)
            try:
                info = run.x("xwininfo", "-id", run.window)
                self.assertRegex(info, r"Width: 1280\b")
                height = int(re.search(r"Height: (\d+)", info).group(1))
                self.assertLessEqual(height, 768 - 40)
                self.assertGreaterEqual(height, 560)
            finally:
                run.stop()
        finally:
            screen.stop()

    def test_at_the_least_size_six_rows_and_every_column_are_reachable(self):
        lines = ["Matrícula,Tarjeta,Propietario,Inicio,Fin,Estado"]
        lines += [f"P{n},{n},Propietario {n},2024-01-01 00:00:00,,Activo" for n in range(1, 31)]
        path = os.path.join(self.folder, "Treinta.csv")
        with open(path, "w", encoding="utf-8") as template:
            template.write("\n".join(lines) + "\n")
        d = self.desktop
        d.click_button("Importar")
        d.answer_file_dialog("Abrir plantilla LPR", path)
        wait_until(lambda: (d.banner() or "").startswith("30 matrículas cargadas"), what="the file's rows")
        d.x("xdotool", "windowsize", "--sync", d.window, "920", "560")
        wait_until(lambda: d.script("return window.innerHeight;") == 560, what="the window at 920 × 560")
        time.sleep(0.5)
        seen = d.script(
            "const wrap = document.querySelector('.table-wrap'); const area = wrap.getBoundingClientRect();"
            "const top = document.querySelector('.lpr-table thead').getBoundingClientRect().bottom;"
            "const bottom = area.top + wrap.clientHeight;"
            "const whole = [...document.querySelectorAll('tbody tr[data-id]')].filter((row) => {"
            " const box = row.getBoundingClientRect(); return box.top >= top - 1 && box.bottom <= bottom + 1; }).length;"
            "const plate = document.querySelector('tbody input[data-field=\"plate\"]').getBoundingClientRect();"
            "wrap.scrollLeft = wrap.scrollWidth;"
            "const status = document.querySelector('tbody select[data-field=\"status\"]').getBoundingClientRect();"
            "const plateAfter = document.querySelector('tbody input[data-field=\"plate\"]').getBoundingClientRect();"
            "return [whole, plate.right <= area.right, status.right <= area.right, Math.abs(plateAfter.x - plate.x)];")
        whole, plate_in_view, status_reachable, plate_moved = seen
        self.assertGreaterEqual(whole, 6)
        self.assertTrue(plate_in_view)
        self.assertTrue(status_reachable)
        self.assertLess(plate_moved, 24)
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            d.screenshot(os.path.join(SCREENSHOTS, "least-size.png"), window=d.window)

    def test_cancelled_open_dialog_changes_nothing(self):
        d = self.desktop
        d.click_button("Importar")
        d.cancel_file_dialog("Abrir plantilla LPR")
        time.sleep(0.3)
        self.assertEqual(row_count(d), 0)
        self.assertIsNone(d.banner())

    def main_windows(self):
        found = self.desktop.x("xdotool", "search", "--onlyvisible", "--name", "^Quorel LPR$", check=False).split()
        return [w for w in found if "Width: 1280" in self.desktop.x("xwininfo", "-id", w, check=False)]

    def start_plain_instance(self):
        """Starts the program as a user does, outside WebKit's automation, so
        that its prompts are native boxes; returns the process and its window."""
        before = set(self.main_windows())
        process = subprocess.Popen([self.desktop_program], env=self.desktop.env)
        window = wait_until(lambda: next(iter(set(self.main_windows()) - before), None),
                            what="the second instance's window")
        time.sleep(1.5)  # the page draws itself
        return process, window

    def box_over(self, owner):
        """The native message box whose parent is `owner`, if one is shown."""
        for window in self.desktop.x("xdotool", "search", "--onlyvisible", "--name", "^Quorel LPR$",
                                     check=False).split():
            if re.search(r"window id # of group leader|WM_TRANSIENT_FOR\(WINDOW\): window id # " + hex(int(owner)),
                         self.desktop.x("xprop", "-id", window, "WM_TRANSIENT_FOR", check=False)) and window != owner:
                return window
        return None

    def test_file_given_at_start_is_imported_and_a_missing_one_is_reported(self):
        # "Abrir con" and the desktop entry's %f start the program with the path.
        given = os.path.join(self.folder, "Plantilla año.csv")
        shutil.copy(FIXTURE, given)
        for path, shown in ((given, "Plantilla año.csv"), (os.path.join(self.folder, "no-está.xlsx"), None)):
            with self.subTest(path=path):
                started = Desktop(self.desktop_program, self.xserver, args=[path])
                try:
                    if shown:
                        wait_until(lambda: row_count(started) == 2, what="the start file's rows")
                        self.assertIn(shown, started.banner() or "")
                    else:
                        wait_until(lambda: (started.banner() or "").startswith("No se pudo abrir el archivo."),
                                   what="the open failure in the banner")
                        self.assertEqual(row_count(started), 0)
                    # The program stays open, and the path is taken once.
                    self.assertEqual(started.invoke("take_start_file", {}), ["ok", None])
                finally:
                    started.stop()

    def test_import_report_opens_from_the_banner_keyboard_and_all(self):
        given = os.path.join(self.folder, "Plantilla.xls")
        shutil.copy(os.path.join(HERE, "..", "..", "tests", "fixtures", "xls", "xlwt_template.xls"), given)
        started = Desktop(self.desktop_program, self.xserver, args=[given])
        try:
            wait_until(lambda: row_count(started) == 3, what="the start file's rows")
            self.assertIn("desde Plantilla.xls · 1 fila omitida · 2 fechas convertidas", started.banner() or "")
            started.click_button("Ver informe")
            wait_until(lambda: started.script("return !!document.querySelector('dialog.report-dialog[open]');"),
                       what="the report open")
            self.assertEqual(started.script("return document.activeElement.textContent;"),
                             "Informe de importación: Plantilla.xls")
            self.assertIn("no parece una matrícula", started.script(
                "return document.querySelector('.report-table tbody').textContent;"))
            started.click_button("Añadir igualmente")
            wait_until(lambda: row_count(started) == 4, what="the left-out row added")
            # Escape, through WebKit's own input, closes the report.
            started.request("POST", f"/session/{started.session}/actions", {"actions": [{
                "type": "key", "id": "keyboard",
                "actions": [{"type": "keyDown", "value": "\ue00c"}, {"type": "keyUp", "value": "\ue00c"}]}]})
            wait_until(lambda: not started.script("return !!document.querySelector('dialog.report-dialog');"),
                       what="the report closed")
        finally:
            started.stop()

    def test_second_instance_runs_beside_the_first(self):
        process, window = self.start_plain_instance()
        try:
            self.assertNotEqual(window, self.desktop.window)
            self.assertEqual(len(self.main_windows()), 2)
            self.assertIsNone(process.poll())
        finally:
            process.terminate()
            process.wait(10)

    def test_new_list_with_unexported_changes_asks_in_a_native_box(self):
        d = self.desktop
        source = os.path.join(self.folder, "Plantilla.csv")
        shutil.copy(FIXTURE, source)
        # Where the controls are, read from the driven instance with the same list.
        d.click_button("Importar")
        d.answer_file_dialog("Abrir plantilla LPR", source)
        wait_until(lambda: row_count(d) == 2, what="two rows in the table")
        plate, new_list = d.script(
            "const centre = (e) => { const r = e.getBoundingClientRect();"
            " return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; };"
            "const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Nueva lista');"
            "return [centre(document.querySelector('tr[data-id] td:nth-child(3) input')), centre(button)];")

        process, window = self.start_plain_instance()
        try:
            def keys(*names):
                d.x("xdotool", "windowfocus", "--sync", window)
                d.x("xdotool", "key", "--clearmodifiers", *names)

            def click(point):
                d.x("xdotool", "mousemove", "--sync", str(point[0]), str(point[1]), "click", "1")

            def export_opens_the_save_dialog():
                keys("ctrl+s")
                try:
                    wait_until(lambda: d.find_window("Guardar CSV LPR"), timeout=3)
                except AssertionError:
                    return False
                d.cancel_file_dialog("Guardar CSV LPR")
                return True

            keys("ctrl+o")
            d.answer_file_dialog("Abrir plantilla LPR", source)
            # Imported once the export opens its dialog (on a loaded machine, not in a set time).
            wait_until(export_opens_the_save_dialog, timeout=60, interval=0, what="the imported list")
            click(plate)
            keys("End", "9")  # an unexported change

            click(new_list)
            box = wait_until(lambda: self.box_over(window), what="the confirmation box")
            d.x("xdotool", "windowfocus", "--sync", box)
            d.x("xdotool", "key", "Escape")
            wait_until(lambda: self.box_over(window) is None, what="the box to close")
            self.assertTrue(export_opens_the_save_dialog(), "Cancel must leave the list as it was")

            click(new_list)
            box = wait_until(lambda: self.box_over(window), what="the confirmation box")
            d.x("xdotool", "windowfocus", "--sync", box)
            d.x("xdotool", "key", "Return")  # OK is the default button
            wait_until(lambda: self.box_over(window) is None, what="the box to close")
            self.assertFalse(export_opens_the_save_dialog(), "OK must empty the list")
        finally:
            process.terminate()
            process.wait(10)

    def drag_from_outside(self, path, while_over=None):
        """Drags `path` from a helper window onto the middle of the program's window."""
        helper = os.environ.get("LPR_DRAG_SOURCE", os.path.join(
            os.path.dirname(os.path.dirname(program_path())), "release", "host", "lpr-drag-source"))
        d = self.desktop
        source = subprocess.Popen([helper, "1500", "100", path], env=d.env)
        try:
            window = wait_until(lambda: d.find_window("lpr-drag-source"), what="the drag source")
            geometry = d.x("xdotool", "getwindowgeometry", "--shell", window)
            values = dict(line.split("=") for line in geometry.split())
            start_x = int(values["X"]) + int(values["WIDTH"]) // 2
            start_y = int(values["Y"]) + int(values["HEIGHT"]) // 2
            d.x("xdotool", "mousemove", "--sync", str(start_x), str(start_y), "mousedown", "1")
            for step in range(1, 21):  # past the drag threshold, then across
                x = start_x + (640 - start_x) * step // 20
                y = start_y + (400 - start_y) * step // 20
                d.x("xdotool", "mousemove", "--sync", str(x), str(y))
                time.sleep(0.03)
            for wiggle in range(5):
                d.x("xdotool", "mousemove", "--sync", str(640 + wiggle), "400")
                time.sleep(0.05)
            if while_over:
                while_over()
            d.x("xdotool", "mouseup", "1")
            source.wait(15)
        finally:
            if source.poll() is None:
                source.kill()

    def test_file_dropped_from_another_program_is_imported(self):
        d = self.desktop
        source = os.path.join(self.folder, "arrastrado.csv")
        shutil.copy(FIXTURE, source)
        outline = []
        self.drag_from_outside(source, while_over=lambda: outline.append(
            wait_until(lambda: d.script("return !!document.querySelector('.is-dragging');"), timeout=5,
                       what="the drag outline")))
        self.assertEqual(outline, [True])
        wait_until(lambda: row_count(d) == 2, what="the dropped file's rows")
        self.assertFalse(d.script("return !!document.querySelector('.is-dragging');"))
        self.assertIn("arrastrado.csv", d.script("return document.body.textContent;"))

    def test_dropped_folder_reports_a_read_failure(self):
        d = self.desktop
        self.drag_from_outside(self.folder)
        wait_until(lambda: d.banner(), what="a message")
        self.assertTrue(d.banner().startswith("No se pudo abrir el archivo."), d.banner())
        self.assertEqual(row_count(d), 0)


if __name__ == "__main__":
    if not have_tools():
        print("window tests need Xvfb, WebKitWebDriver, xdotool, xclip, xprop and xwininfo", file=sys.stderr)
        sys.exit(1)
    unittest.main()
