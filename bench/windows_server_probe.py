#!/usr/bin/env python3
"""The probes of bench/server_probe.py against quorel-lpr.exe under Wine (run
by bench/windows_server.sh, which sets Wine up and registers the stand-in
browser as Edge): a 1 GiB body under a foreign Host, 8 header-only calls
announcing 4 GB, 2,000 idle connections, 128 idle connections with
the program's open-file limit at 48 (under Wine the limit holds for the
program's own descriptors only: the sockets' Linux ends that it does not
read or write itself stay with Wine's server, so the limit may never be
reached; the probe shows the CPU share and the page's answer all the same);
then 20 closes of the browser while
4 clients call the bridge, each of which must end the program with status 0
and no crash report. The idle probe is also run against the least a server
can do (bench/windows/accept_floor.c, built by bench/windows_server.sh as
LPR_ACCEPT_FLOOR), the floor Wine itself sets for the page's answer.

Usage: bench/windows_server_probe.py QUOREL_LPR_EXE WORK_FOLDER [probe...]
(all probes by default)"""
import os
import re
import resource
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server_probe  # noqa: E402

EXE, WORK = sys.argv[1], sys.argv[2]
CHOSEN = sys.argv[3:] or ["body", "announce", "idle", "floor", "files", "closes"]


def linux_process_of(exe_name, environment_entry=""):
    """The Linux process that runs the Windows program `exe_name` (with that
    entry in its environment), for its memory figures; None when not found."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                line = cmdline.read()
            with open(f"/proc/{entry}/environ", "rb") as environ:
                own = environment_entry.encode() in environ.read()
        except OSError:
            continue
        if own and line.split(b"\0")[0].lower().endswith(exe_name.lower().encode()):
            return int(entry)
    return None


class WineProgram(server_probe.Program):
    def __init__(self, file_limit=None):
        self.log = os.path.join(WORK, "command-line")
        self.stop = os.path.join(WORK, "stop")
        for path in (self.log, self.stop):
            if os.path.exists(path):
                os.remove(path)
        env = dict(os.environ, LPR_STAND_IN_LOG=self.log, LPR_STAND_IN_STOP=self.stop)
        # An open-file limit holds for the Wine process's own descriptors: the
        # Linux ends of the sockets it reads and writes (Wine's server, already
        # running, holds a copy of each under its own limit).
        def limit():
            if file_limit:
                resource.setrlimit(resource.RLIMIT_NOFILE, (file_limit, file_limit))

        self.process = subprocess.Popen(["wine", EXE], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        preexec_fn=limit)
        for _ in range(240):
            if os.path.exists(self.log):
                break
            time.sleep(0.25)
        record = open(self.log).read()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/index\.html\?opened=[0-9a-f]{64}#([0-9a-f]{64})", record)
        self.port, self.secret = int(found.group(1)), found.group(2)
        # The Linux process that runs quorel-lpr.exe, for its memory figures.
        self.pid = self.windows_process()

    def windows_process(self):
        return linux_process_of("quorel-lpr.exe", f"LPR_STAND_IN_LOG={self.log}") or self.process.pid

    def end(self):
        open(self.stop, "w").close()
        try:
            status = self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = "hung"
        self.errors = self.process.stderr.read().decode(errors="replace")
        return status


class FloorProgram(server_probe.Program):
    """bench/windows/accept_floor.c under Wine."""

    def __init__(self):
        self.exe = os.environ["LPR_ACCEPT_FLOOR"]
        self.process = subprocess.Popen(["wine", self.exe], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.port = int(re.search(r":(\d+)/", self.process.stdout.readline().decode()).group(1))
        self.pid = self.windows_process()

    def windows_process(self):
        return linux_process_of(os.path.basename(self.exe)) or self.process.pid

    def end(self):
        self.process.kill()
        self.process.wait()
        return "killed"


def probe_closes():
    statuses, crashes = [], 0
    target = subprocess.run(["winepath", "-w", os.path.join(WORK, "probe.csv")], capture_output=True,
                            text=True).stdout.strip().replace("\\", "\\\\")
    for _ in range(20):
        program = WineProgram()
        busy = threading.Event()
        busy.set()
        body = ('{"command":"write_file_text","args":{"path":"%s","contents":"a,b\\r\\n"}}' % target).encode()

        def keep_calling():
            head = (f"POST /lpr-host/call HTTP/1.1\r\nHost: 127.0.0.1:{program.port}\r\n"
                    f"Origin: http://127.0.0.1:{program.port}\r\nX-Lpr-Secret: {program.secret}\r\n"
                    f"Content-Length: {len(body)}\r\n\r\n").encode()
            while busy.is_set():
                try:
                    with socket.create_connection(("127.0.0.1", program.port), timeout=2) as client:
                        client.sendall(head + body)
                        client.recv(64)
                except OSError:
                    pass

        clients = [threading.Thread(target=keep_calling) for _ in range(4)]
        for client in clients:
            client.start()
        time.sleep(0.5)
        statuses.append(program.end())
        busy.clear()
        for client in clients:
            client.join()
        if "page fault" in program.errors or "Unhandled" in program.errors:
            crashes += 1
    print(f"closes: 20 browser closes with 4 clients calling the bridge; exit statuses "
          f"{sorted(set(map(str, statuses)))}, {statuses.count(0)} of 20 ended with 0, {crashes} crash reports")


PROBES = {"body": lambda: server_probe.probe_body(WineProgram),
          "announce": lambda: server_probe.probe_announce(WineProgram),
          "idle": lambda: server_probe.probe_idle(WineProgram),
          "floor": lambda: server_probe.probe_idle(FloorProgram, "idle, the least a server can do"),
          "files": lambda: server_probe.probe_files(WineProgram),
          "closes": probe_closes}
if __name__ == "__main__":
    for name in CHOSEN:
        PROBES[name]()
