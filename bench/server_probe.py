#!/usr/bin/env python3
"""Probes of the desktop program's loopback server (the program started with
no display) as any local client may try it, with the figures each leaves:

  body      a 1 GiB body under a foreign Host: RSS before and after
  announce  8 header-only calls announcing 4 GB: RSS and address space
  idle      2,000 idle connections: RSS, and the slowest page answer while
            they are opened and held
  files     80 idle connections past the open-file limit (the program runs
            with RLIMIT_NOFILE 48): its CPU share over 3 s, and whether the
            page is answered
  signal    20 ends by SIGTERM with 4 clients busy: the exit statuses

Usage: bench/server_probe.py PROGRAM [probe...]   (all probes by default)"""
import os
import re
import resource
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "build/bin/quorel-lpr"
CHOSEN = sys.argv[2:] or ["body", "announce", "idle", "files", "signal"]
TICKS = os.sysconf("SC_CLK_TCK")


class Program:
    def __init__(self, file_limit=None):
        self.folder = tempfile.mkdtemp(prefix="lpr-server-probe-")
        tools = os.path.join(self.folder, "tools")
        os.makedirs(tools)
        with open(os.path.join(tools, "xdg-open"), "w") as opener:
            opener.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(tools, "xdg-open"), 0o755)
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(PATH=tools + ":/usr/bin:/bin", XDG_RUNTIME_DIR=self.folder)

        def limit():
            if file_limit:
                resource.setrlimit(resource.RLIMIT_NOFILE, (file_limit, file_limit))

        self.process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        preexec_fn=limit)
        line = self.process.stdout.readline().decode()
        self.port = int(re.search(r"127\.0\.0\.1:(\d+)", line).group(1))
        self.pid = self.process.pid

    def status_kb(self, name):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith(name + ":"):
                    return int(line.split()[1])

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    def head(self, method="GET", path="/index.html", host=None, extra=""):
        return f"{method} {path} HTTP/1.1\r\nHost: {host or f'127.0.0.1:{self.port}'}\r\n{extra}\r\n".encode()

    def page_answer_seconds(self, timeout=10):
        """The time the page's index.html takes, or None without an answer."""
        started = time.monotonic()
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as client:
                client.sendall(self.head())
                answer = client.recv(64)
        except OSError:
            return None
        return time.monotonic() - started if answer.startswith(b"HTTP/1.1 200") else None

    def end(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = "hung"
        subprocess.run(["rm", "-rf", self.folder])
        return status


def mib(kb):
    return f"{kb / 1024:.1f} MiB"


def probe_body(start=Program):
    program = start()
    program.page_answer_seconds()
    before = program.status_kb("VmRSS")
    with socket.create_connection(("127.0.0.1", program.port)) as client:
        client.sendall(program.head("POST", "/lpr-host/call", "evil.example", "Content-Length: 1073741824\r\n"))
        piece, sent = b"x" * (1 << 20), 0
        try:
            for _ in range(1024):
                client.sendall(piece)
                sent += 1
        except OSError:
            pass
    after = program.status_kb("VmRSS")
    print(f"body: 1 GiB under a foreign Host, {sent} MiB taken before the server closed; "
          f"RSS {mib(before)} -> {mib(after)}; exit {program.end()}")


def probe_announce(start=Program):
    program = start()
    program.page_answer_seconds()
    before = program.status_kb("VmRSS"), program.status_kb("VmSize")
    held = []
    for _ in range(8):
        client = socket.create_connection(("127.0.0.1", program.port))
        client.sendall(program.head("POST", "/lpr-host/call", extra="Content-Length: 4000000000\r\n"))
        held.append(client)
    time.sleep(0.5)
    after = program.status_kb("VmRSS"), program.status_kb("VmSize")
    alive = program.process.poll() is None
    for client in held:
        client.close()
    print(f"announce: 8 x Content-Length 4 GB; RSS {mib(before[0])} -> {mib(after[0])}, "
          f"address space {mib(before[1])} -> {mib(after[1])}; running {alive}; exit {program.end()}")


def probe_idle(start=Program, label="idle"):
    resource.setrlimit(resource.RLIMIT_NOFILE, (8192, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
    program = start()
    before = program.status_kb("VmRSS")
    slowest, unanswered, done = [0.0], [0], threading.Event()

    def ask():
        while not done.is_set():
            taken = program.page_answer_seconds(timeout=2)
            if taken is None:
                unanswered[0] += 1
            else:
                slowest[0] = max(slowest[0], taken)
            time.sleep(0.05)

    # The page's own connection, kept alive as a browser keeps it.
    kept_slowest, kept_failed = [0.0], [0]

    def ask_kept():
        try:
            with socket.create_connection(("127.0.0.1", program.port), timeout=2) as kept:
                while not done.is_set():
                    started = time.monotonic()
                    kept.sendall(program.head())
                    answer = b""
                    while b"</html>" not in answer:
                        piece = kept.recv(65536)
                        if not piece:
                            raise OSError("closed")
                        answer += piece
                    kept_slowest[0] = max(kept_slowest[0], time.monotonic() - started)
                    time.sleep(0.05)
        except OSError:
            kept_failed[0] += 1

    asker = threading.Thread(target=ask)
    asker.start()
    kept_asker = threading.Thread(target=ask_kept)
    kept_asker.start()
    time.sleep(0.2)
    held = []
    for _ in range(2000):
        held.append(socket.create_connection(("127.0.0.1", program.port)))
    time.sleep(3)
    peak = program.status_kb("VmHWM")
    after = program.status_kb("VmRSS")
    done.set()
    asker.join()
    kept_asker.join()
    for client in held:
        client.close()
    print(f"{label}: 2,000 idle connections; RSS {mib(before)} -> {mib(after)} (peak {mib(peak)}); "
          f"slowest page answer {slowest[0] * 1000:.1f} ms on new connections (unanswered {unanswered[0]}), "
          f"{kept_slowest[0] * 1000:.1f} ms on a kept one{' (it was closed)' if kept_failed[0] else ''}; "
          f"exit {program.end()}")


def probe_files(start=Program):
    program = start(file_limit=48)
    held = []
    for _ in range(48 + 80):
        try:
            held.append(socket.create_connection(("127.0.0.1", program.port), timeout=2))
        except OSError:
            break
    time.sleep(0.5)
    cpu_before, started = program.cpu_seconds(), time.monotonic()
    time.sleep(3)
    share = (program.cpu_seconds() - cpu_before) / (time.monotonic() - started)
    answer = program.page_answer_seconds(timeout=5)
    for client in held:
        client.close()
    print(f"files: {len(held)} idle connections, open-file limit 48; CPU {share * 100:.1f} % over 3 s; "
          f"page answered {'in %.1f ms' % (answer * 1000) if answer is not None else 'not at all'}; "
          f"exit {program.end()}")


def probe_signal():
    statuses = []
    for _ in range(20):
        program = Program()
        busy = threading.Event()
        busy.set()

        def keep_asking():
            origin = f"Origin: http://127.0.0.1:{program.port}\r\nX-Lpr-Secret: {'0' * 64}\r\n"
            while busy.is_set():
                try:
                    with socket.create_connection(("127.0.0.1", program.port), timeout=1) as client:
                        client.sendall(program.head("POST", "/lpr-host/call", extra=origin + "Content-Length: 2\r\n")
                                       + b"{}")
                        client.recv(64)
                except OSError:
                    pass

        clients = [threading.Thread(target=keep_asking) for _ in range(4)]
        for client in clients:
            client.start()
        time.sleep(0.3)
        statuses.append(program.end())
        busy.clear()
        for client in clients:
            client.join()
    print(f"signal: 20 SIGTERMs with 4 clients busy; exit statuses {sorted(set(map(str, statuses)))}, "
          f"{statuses.count(0)} of 20 ended with 0")


if __name__ == "__main__":
    for name in CHOSEN:
        globals()["probe_" + name]()
