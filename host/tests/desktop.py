"""A real X server, WebKit's WebDriver and xdotool around one run of the
desktop program, for the window tests. The program is started by WebKit's
WebDriver, whose automation environment is what lets it be driven."""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(check, timeout=15.0, interval=0.1, what="condition"):
    """Polls `check` until it gives a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class XServer:
    """Xvfb on a display number of its own choosing. The programs run on it
    keep their data (the recovery copy) in a data folder of the server's own,
    never in the test machine's. It never resets: an X server resets when its
    last client leaves, and refuses connections meanwhile, so a program
    started as the previous one ended could find no display (and serve its
    page to a browser instead) on a loaded machine."""

    def __init__(self, size="1920x1080x24", extra_env=None):
        self.data_home = tempfile.mkdtemp(prefix="lpr-data-")
        self.extra_env = dict(extra_env or {})
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display_number:
            self.display = ":" + display_number.readline().strip()

    def env(self):
        # GSettings in memory: the file chooser's view settings stay out of
        # the test machine's configuration (and need no session bus).
        env = dict(os.environ, DISPLAY=self.display, GDK_BACKEND="x11", NO_AT_BRIDGE="1",
                   GSETTINGS_BACKEND="memory", LC_ALL="C.UTF-8", LANG="C.UTF-8", XDG_DATA_HOME=self.data_home)
        env.update(self.extra_env)
        return env

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.data_home, ignore_errors=True)


class WindowTools:
    """The X tools around one program window: `env`, `xserver` and `window`
    are set by the run that owns them."""

    def x(self, *command, check=True):
        done = subprocess.run(list(command), env=self.env, capture_output=True, text=True, timeout=30)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(command)}: {done.stderr}")
        return done.stdout

    def find_window(self, title):
        found = self.x("xdotool", "search", "--onlyvisible", "--name", f"^{title}$", check=False).split()
        return found[0] if found else None

    def answer_file_dialog(self, title, path, save=False):
        """Types `path` into the GTK file chooser titled `title` and accepts."""
        dialog = wait_until(lambda: self.find_window(title), what=f"the dialog {title!r}")
        time.sleep(0.5)  # let the chooser finish building its folder view
        self.x("xdotool", "windowfocus", "--sync", dialog)
        clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1"], stdin=subprocess.PIPE,
                                env=self.env)
        clip.communicate(path.encode())
        if save:
            self.x("xdotool", "key", "--clearmodifiers", "ctrl+a")
        else:
            self.x("xdotool", "key", "--clearmodifiers", "ctrl+l")
            time.sleep(0.3)
        self.x("xdotool", "key", "--clearmodifiers", "ctrl+v")
        time.sleep(0.3)
        self.x("xdotool", "key", "--clearmodifiers", "Return")
        wait_until(lambda: self.find_window(title) is None, what=f"the dialog {title!r} to close")

    def cancel_file_dialog(self, title):
        dialog = wait_until(lambda: self.find_window(title), what=f"the dialog {title!r}")
        time.sleep(0.5)
        self.x("xdotool", "windowfocus", "--sync", dialog)
        self.x("xdotool", "key", "--clearmodifiers", "Escape")
        wait_until(lambda: self.find_window(title) is None, what=f"the dialog {title!r} to close")

    def request_close(self, window=None):
        """Asks the window to close as a window manager does when the user
        closes it: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW."""
        from Xlib import X, display, protocol
        connection = display.Display(self.xserver.display)
        try:
            target = connection.create_resource_object("window", int(window or self.window))
            protocols = connection.intern_atom("WM_PROTOCOLS")
            delete = connection.intern_atom("WM_DELETE_WINDOW")
            assert delete in (target.get_wm_protocols() or []), "the window takes no WM_DELETE_WINDOW"
            message = protocol.event.ClientMessage(window=target, client_type=protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            target.send_event(message, event_mask=X.NoEventMask)
            connection.sync()  # a round trip: the server has sent it on
        finally:
            connection.close()

    def screenshot(self, path, window=None):
        """The whole screen, or one window, as PNG (xwd, turned into PNG by
        netpbm). A box over the window shows black in the screen's picture
        under Xvfb; its own picture shows it."""
        which = ["-id", str(window)] if window else ["-root"]
        dump = subprocess.run(["xwd", *which, "-silent"], env=self.env, capture_output=True, check=True).stdout
        portable = subprocess.run(["xwdtopnm"], input=dump, capture_output=True, check=True).stdout
        with open(path, "wb") as out:
            out.write(subprocess.run(["pnmtopng"], input=portable, capture_output=True, check=True).stdout)


class Desktop(WindowTools):
    """One program run: its window, its page over WebDriver, and the X tools."""

    def __init__(self, program, xserver, title="Quorel LPR", args=()):
        self.xserver = xserver
        self.title = title
        self.env = xserver.env()
        self.port = free_port()
        self.log = tempfile.TemporaryFile()
        self.driver = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=self.env,
                                       stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            wait_until(self._driver_ready, what="WebKitWebDriver")
            started = time.monotonic()
            reply = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
                "webkitgtk:browserOptions": {"binary": program, "args": list(args)}}}})
            self.session = reply["sessionId"]
            self.start_seconds = time.monotonic() - started
            self.window = wait_until(lambda: self.find_window(self.title), what="the program's window")
        except BaseException:
            # No run to stop later: the driver and the program it started end here.
            os.killpg(self.driver.pid, signal.SIGTERM)
            self.driver.wait(10)
            self.log.close()
            raise

    # WebDriver -------------------------------------------------------------

    def _driver_ready(self):
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/status", timeout=2):
                return True
        except OSError:
            return False

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as failure:
            raise AssertionError(f"WebDriver {method} {path}: {failure.read().decode()}") from None

    def script(self, source, *args):
        """Runs `source` as a function body in the page and returns its result."""
        return self.request("POST", f"/session/{self.session}/execute/sync", {"script": source, "args": list(args)})

    def call(self, source, *args, timeout=60):
        """Runs `source` with a callback `done` as its last argument, for promises."""
        body = "const done = arguments[arguments.length - 1];\n" + source
        return self.request("POST", f"/session/{self.session}/execute/async", {"script": body, "args": list(args)},
                            timeout=timeout)

    def invoke(self, command, args):
        """Calls the host through the page's bridge: ("ok", value) or ("rejected", reason, type)."""
        return self.call("window.lprHost.invoke(arguments[0], arguments[1]).then("
                         "(value) => done(['ok', value]), (reason) => done(['rejected', reason, typeof reason,"
                         " reason instanceof Error]));", command, args)

    def element(self, css):
        found = self.request("POST", f"/session/{self.session}/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def type_into(self, css, text):
        element = self.element(css)
        self.request("POST", f"/session/{self.session}/element/{element}/clear", {})
        self.request("POST", f"/session/{self.session}/element/{element}/value", {"text": text})

    def click_button(self, label):
        clicked = self.script("const button = [...document.querySelectorAll('button')]"
                              ".find((b) => b.textContent.trim() === arguments[0]);"
                              "if (button) button.click(); return !!button;", label)
        assert clicked, f"no button {label!r} on the page"

    def banner(self):
        return self.script("const b = document.querySelector('.banner'); return b ? b.textContent : null;")

    def output(self):
        """What the program (and WebKit's WebDriver) wrote so far."""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def core_failures(self):
        """The program's lines on loads of the page's core that failed."""
        return [line for line in self.output().splitlines() if "the page's core did not load:" in line]

    def stop(self):
        try:
            self.request("DELETE", f"/session/{self.session}", timeout=10)
        except (AssertionError, OSError):
            pass
        os.killpg(self.driver.pid, signal.SIGTERM)
        self.driver.wait(10)
        # A core that failed to load, even once, leaves its reason in the test's output.
        for line in self.core_failures():
            print(f"\n  {line}", file=sys.stderr)
        self.log.close()


class PlainRun(WindowTools):
    """The program started as a user starts it, outside WebKit's automation:
    its prompts are native boxes, and the test sees its exit status."""

    def __init__(self, program, xserver, args=()):
        self.xserver = xserver
        self.env = xserver.env()
        before = set(self.main_windows())
        self.process = subprocess.Popen([program, *args], env=self.env)
        self.window = wait_until(lambda: next(iter(set(self.main_windows()) - before), None),
                                 what="the program's window")

    def main_windows(self):
        found = self.x("xdotool", "search", "--onlyvisible", "--name", "^Quorel LPR$", check=False).split()
        return [w for w in found if "Width: 1280" in self.x("xwininfo", "-id", w, check=False)]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(10)


def program_path():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return os.environ.get("LPR_PROGRAM", os.path.join(root, "build", "bin", "quorel-lpr"))


def have_tools():
    return all(shutil.which(tool) for tool in ("Xvfb", "WebKitWebDriver", "xdotool", "xclip", "xprop", "xwininfo"))
