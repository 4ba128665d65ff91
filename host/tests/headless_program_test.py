#!/usr/bin/env python3
"""Tests of the desktop program where no display can be opened: it serves the
page to a separate browser over loopback. What another local client, or
another user of the machine, may try: the start page is the user's alone and
its path is all a command line carries, no host command exists there, a huge
body under a foreign Host or a huge announced length leaves the program's
memory where it was, and an end by signal with clients busy is a clean one.

Usage: host/tests/headless_program_test.py [-v]   (LPR_PROGRAM may point
elsewhere than build/bin/quorel-lpr). The second-user test needs root."""
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import program_path, wait_until  # noqa: E402



def status_kb(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return -1


def request(port, head, body=b"", timeout=5.0):
    """The status of the answer to one request written by hand; 0 without one."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as client:
        client.sendall(head.encode() + body)
        answer = b""
        try:
            while b"\r\n" not in answer:
                piece = client.recv(4096)
                if not piece:
                    break
                answer += piece
        except (ConnectionResetError, socket.timeout):
            pass
    found = re.match(rb"HTTP/1\.1 (\d+)", answer)
    return int(found.group(1)) if found else 0


class HeadlessProgram:
    """The program started with no display, a stand-in xdg-open that notes
    what it is handed, and a folder of its own for the start page."""

    def __init__(self, folder):
        self.folder = folder
        tools = os.path.join(folder, "tools")
        os.makedirs(tools, exist_ok=True)
        self.handed = os.path.join(folder, "handed-to-xdg-open.txt")
        opener = os.path.join(tools, "xdg-open")
        with open(opener, "w") as script:
            # Like a real one, it leaves a browser running with what it was handed.
            script.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> {self.handed}\n"
                         "sh -c 'sleep 5' stand-in-browser \"$@\" </dev/null >/dev/null 2>&1 &\n")
        os.chmod(opener, 0o755)
        self.runtime = os.path.join(folder, "runtime")
        os.makedirs(self.runtime, exist_ok=True)
        os.chmod(self.runtime, 0o1777)  # as /tmp: the file's own mode must protect it
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(PATH=tools + ":/usr/bin:/bin", XDG_RUNTIME_DIR=self.runtime, ASAN_OPTIONS="detect_leaks=0")
        self.process = subprocess.Popen([program_path()], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        found = re.search(r"open (http://127\.0\.0\.1:(\d+)/index\.html) ", line)
        if not found:
            self.process.kill()
            raise AssertionError(f"no address printed: {line!r}")
        self.printed = line
        self.address = found.group(1)
        self.port = int(found.group(2))
        wait_until(lambda: os.path.exists(self.handed), 5)

    def start_page(self):
        with open(self.handed) as handed:
            return handed.read().strip()

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


class HeadlessProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lpr-headless-")
        os.chmod(self.folder, 0o755)
        self.program = HeadlessProgram(self.folder)

    def tearDown(self):
        if self.program.process.poll() is None:
            self.program.end()
        shutil.rmtree(self.folder, ignore_errors=True)

    def head(self, method="GET", path="/index.html", host=None, extra=""):
        host = host or f"127.0.0.1:{self.program.port}"
        return f"{method} {path} HTTP/1.1\r\nHost: {host}\r\n{extra}\r\n"

    def test_the_browser_gets_a_start_page_only_the_user_reads_which_goes_once_the_page_loads(self):
        start_page = self.program.start_page()
        self.assertEqual(os.path.dirname(start_page), self.program.runtime)
        mode = os.lstat(start_page).st_mode
        self.assertTrue(stat.S_ISREG(mode))
        self.assertEqual(stat.S_IMODE(mode), 0o600)
        with open(start_page) as page:
            text = page.read()
        self.assertIn(self.program.address + "?opened=", text)
        self.assertNotIn("#", self.program.printed)
        # Another local client fetching the page leaves the start page to
        # the browser; the address it leads to takes it away.
        self.assertEqual(request(self.program.port, self.head()), 200)
        self.assertEqual(request(self.program.port, self.head(path="/index.html?opened=" + "0" * 64)), 200)
        time.sleep(0.5)
        self.assertTrue(os.path.exists(start_page))
        target = re.search(r'url=http://127\.0\.0\.1:\d+(/index\.html\?opened=[0-9a-f]{64})"', text).group(1)
        self.assertEqual(request(self.program.port, self.head(path=target)), 200)
        wait_until(lambda: not os.path.exists(start_page), 5)
        self.assertEqual(self.program.end(), 0)

    def test_no_host_command_is_served(self):
        origin = f"http://127.0.0.1:{self.program.port}"
        for path in ("/lpr-host/call", "/lpr-host/alive", "/lpr-host/bridge.js"):
            extra = f"Origin: {origin}\r\nX-Lpr-Secret: {'0' * 64}\r\n"
            if path.endswith(".js"):
                self.assertEqual(request(self.program.port, self.head("GET", path, extra=extra)), 404, path)
            else:
                head = self.head("POST", path, extra=extra + "Content-Length: 2\r\n")
                self.assertEqual(request(self.program.port, head, b"{}"), 404, path)

    def test_a_huge_body_or_announced_length_leaves_the_memory_where_it_was(self):
        pid = self.program.process.pid
        request(self.program.port, self.head())  # the page's own files once, as a browser would
        before = status_kb(pid, "VmRSS"), status_kb(pid, "VmSize")
        # A gibibyte under a foreign Host: refused on its headers, the rest unread.
        with socket.create_connection(("127.0.0.1", self.program.port), timeout=5) as client:
            client.sendall(self.head("POST", "/lpr-host/call", "evil.example", "Content-Length: 1073741824\r\n").encode())
            piece = b"x" * (1 << 20)
            try:
                for _ in range(1024):
                    client.sendall(piece)
            except (BrokenPipeError, ConnectionResetError, socket.timeout):
                pass
        # Eight announcing 4 GB and sending nothing more.
        held = []
        for _ in range(8):
            client = socket.create_connection(("127.0.0.1", self.program.port), timeout=5)
            client.sendall(self.head("POST", "/lpr-host/call", extra="Content-Length: 4294967296\r\n").encode())
            held.append(client)
        time.sleep(0.3)
        self.assertEqual(request(self.program.port, self.head()), 200)
        after = status_kb(pid, "VmRSS"), status_kb(pid, "VmSize")
        for client in held:
            client.close()
        self.assertLess(after[0] - before[0], 64 * 1024, "RSS kB")
        self.assertLess(after[1] - before[1], 256 * 1024, "address space kB")

    def test_an_end_by_signal_with_clients_busy_is_clean(self):
        for round_ in range(5):
            if round_ > 0:
                self.program = HeadlessProgram(self.folder)
            busy = threading.Event()
            busy.set()

            def keep_asking(port=self.program.port):
                while busy.is_set():
                    try:
                        request(port, self.head(), timeout=1)
                        request(port, self.head("POST", "/lpr-host/call", extra="Content-Length: 2\r\n"), b"{}", 1)
                    except OSError:
                        pass

            clients = [threading.Thread(target=keep_asking) for _ in range(4)]
            for client in clients:
                client.start()
            time.sleep(0.2)
            status = self.program.end()
            busy.clear()
            for client in clients:
                client.join()
            self.assertEqual(status, 0, self.program.process.stderr.read().decode(errors="replace"))


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("useradd") and shutil.which("runuser"),
                     "needs root, useradd and runuser")
class SecondUserTest(unittest.TestCase):
    """Another user of the same machine, made for the test."""

    def setUp(self):
        self.user = f"lprprobe{os.getpid() % 100000}"
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/bin/sh", self.user],
                       check=True, capture_output=True)
        self.folder = tempfile.mkdtemp(prefix="lpr-second-user-")
        os.chmod(self.folder, 0o755)
        self.program = HeadlessProgram(self.folder)

    def tearDown(self):
        self.program.end()
        subprocess.run(["userdel", self.user], capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)

    def as_user(self, *command):
        return subprocess.run(["runuser", "-u", self.user, "--", *command], capture_output=True, timeout=30)

    def test_learns_no_secret_and_calls_nothing(self):
        start_page = self.program.start_page()
        # The start page is there, and closed to this user.
        self.assertNotEqual(self.as_user("cat", start_page).returncode, 0)
        # No command line this user can read carries a secret or an address with one.
        lines = self.as_user("sh", "-c", "cat /proc/[0-9]*/cmdline 2>/dev/null; ps -eo args").stdout
        self.assertIn(b"quorel-lpr", lines)
        self.assertIn(b"stand-in-browser " + start_page.encode(), lines)
        # The start page's own token, read here as its owner: other programs
        # of the machine may show hexadecimal of their own.
        with open(start_page) as page:
            token = re.search(r"opened=([0-9a-f]{64})", page.read()).group(1)
        self.assertNotIn(token.encode(), lines)
        # And no call reaches the host, whatever the secret.
        target = os.path.join(self.folder, "written-by-another-user.csv")
        origin = f"http://127.0.0.1:{self.program.port}"
        body = '{"command":"write_file_text","args":{"path":"%s","contents":"x"}}' % target
        answer = self.as_user("curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", f"Origin: {origin}",
                              "-H", f"X-Lpr-Secret: {'0' * 64}", "--data-binary", body, f"{origin}/lpr-host/call")
        self.assertEqual(answer.stdout, b"404")
        self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    unittest.main()
