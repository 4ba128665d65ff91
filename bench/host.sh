#!/usr/bin/env bash
# Start-up and file hand-over of the desktop program, measured in a real X
# server (Xvfb) against a bare WebKitGTK window that loads a static page:
#   - time from process start to the page's first contentful paint, both,
#     and to the moment the page document has arrived (the host's share);
#   - a 20 MB file through read_file_bytes into the page's byte buffer;
#   - a 200 MB file through read_file_bytes in a fresh program: the longest
#     round trip of small bridge calls made every few milliseconds meanwhile
#     (each one crosses the host's main loop, so a stall there shows in
#     full), and the peak memory of the program and of its web process.
# Each start is timed by a wrapper that notes the clock and then execs the
# program; the page gives its first paint as performance.timeOrigin plus the
# paint entry's time. Runs are interleaved; medians and spread are reported.
# Usage: bench/host.sh   (after make build; LPR_BENCH_RUNS=N, default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
program=${LPR_PROGRAM:-$root/build/bin/quorel-lpr}
build=${LPR_HOST_BUILD:-$root/build/release}
data=${LPR_BENCH_DATA:-$root/build/bench-data}
[[ -x "$program" ]] || { echo "bench/host.sh: $program is missing (run make build first)" >&2; exit 1; }
mkdir -p "$data/host"
cmake --build "$build" --target lpr-bare-window >/dev/null
bare=$build/host/lpr-bare-window

cat > "$data/host/bare.html" <<'HTML'
<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Bare</title></head>
<body><h1>Quorel LPR</h1><p>Página estática de referencia.</p></body></html>
HTML
[[ -f "$data/host/twenty.bin" ]] || head -c $((20 * 1000 * 1000)) /dev/urandom > "$data/host/twenty.bin"
[[ -f "$data/host/two-hundred.bin" ]] || head -c $((200 * 1000 * 1000)) /dev/urandom > "$data/host/two-hundred.bin"

for name in program bare; do
  target=$program; [[ $name == bare ]] && target=$bare
  cat > "$data/host/start-$name.sh" <<WRAP
#!/bin/sh
date +%s%N > "$data/host/started-$name"
echo \$\$ > "$data/host/pid-$name"
exec "$target" "\$@"
WRAP
  chmod +x "$data/host/start-$name.sh"
done

LPR_BENCH_DIR=$data/host LPR_BENCH_RUNS=${LPR_BENCH_RUNS:-7} \
  python3 -W ignore::ResourceWarning - "$root/host/tests" <<'PY'
import os, statistics, sys, time
sys.path.insert(0, sys.argv[1])
from desktop import Desktop, XServer, wait_until

folder = os.environ["LPR_BENCH_DIR"]
runs = int(os.environ["LPR_BENCH_RUNS"])
xserver = XServer()

def first_paint(kind):
    title, args = ("Quorel LPR", []) if kind == "program" else ("Bare WebKitGTK window", [f"{folder}/bare.html"])
    desktop = Desktop(f"{folder}/start-{kind}.sh", xserver, title=title, args=args)
    try:
        paint, received = wait_until(lambda: desktop.script(
            "const p = performance.getEntriesByName('first-contentful-paint')[0];"
            "const n = performance.getEntriesByType('navigation')[0];"
            "return p ? [performance.timeOrigin + p.startTime, performance.timeOrigin + n.responseEnd] : null;"),
            what="the first paint")
        with open(f"{folder}/started-{kind}") as stamp:
            started = int(stamp.read()) / 1e6
        return paint - started, received - started, desktop
    except BaseException:
        desktop.stop()
        raise

def summary(values):
    values = sorted(values)
    return f"median {statistics.median(values):7.1f} ms  (min {values[0]:.1f}, max {values[-1]:.1f}, n={len(values)})"

paints = {"program": [], "bare": []}
documents = {"program": [], "bare": []}
reads = []
copied = []
try:
    for run in range(runs):
        for kind in ("bare", "program"):
            elapsed, received, desktop = first_paint(kind)
            try:
                paints[kind].append(elapsed)
                documents[kind].append(received)
                if kind == "program" and run < 3:
                    desktop.request("POST", f"/session/{desktop.session}/timeouts", {"script": 300000})
                    answer = desktop.call(
                        "const started = performance.now();"
                        "window.lprHost.invoke('read_file_bytes', {path: arguments[0]}).then((bytes) => {"
                        "  const arrived = performance.now() - started;"
                        "  const buffer = Uint8Array.from(bytes);"
                        "  done([arrived, performance.now() - started, buffer.length]); },"
                        " (reason) => done([-1, String(reason)]));",
                        f"{folder}/twenty.bin", timeout=320)
                    if answer[0] < 0:
                        raise SystemExit(f"read_file_bytes failed: {answer[1]}")
                    reads.append(answer[0])
                    copied.append(answer[1])
            finally:
                desktop.stop()
    # The 200 MB read, in a program of its own so that its peak memory is this read's.
    def peak_kilobytes(pid):
        with open(f"/proc/{pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
    def web_processes(pid):
        """The program's web processes: descendants (through any sandbox launcher) named so."""
        parents, names = {}, {}
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
                    with open(f"/proc/{entry}/comm") as comm:
                        names[int(entry)] = comm.read().strip()
                except OSError:
                    continue
        def descends(child):
            while child in parents and child > 1:
                child = parents[child]
                if child == pid:
                    return True
            return False
        return [p for p, name in names.items() if "WebProces" in name and descends(p)]
    large = []
    for run in range(3):
        _, _, desktop = first_paint("program")
        try:
            with open(f"{folder}/pid-program") as stamp:
                pid = int(stamp.read())
            web = web_processes(pid)
            before = (peak_kilobytes(pid), sum(peak_kilobytes(p) for p in web))
            desktop.request("POST", f"/session/{desktop.session}/timeouts", {"script": 300000})
            resting = desktop.call(
                "const pings = []; const until = performance.now() + 2000;"
                "const ping = () => { const sent = performance.now();"
                "  window.lprHost.invoke('ping', {}).catch(() => {}).finally(() => {"
                "    pings.push(performance.now() - sent);"
                "    if (performance.now() < until) setTimeout(ping, 5); else done(Math.max(...pings)); }); };"
                "ping();")
            answer = desktop.call(
                "const pings = []; let reading = true;"
                "const ping = () => { if (!reading) return; const sent = performance.now();"
                "  window.lprHost.invoke('ping', {}).catch(() => {}).finally(() => {"
                "    pings.push(performance.now() - sent); setTimeout(ping, 5); }); };"
                "const started = performance.now(); ping();"
                "window.lprHost.invoke('read_file_bytes', {path: arguments[0]}).then((bytes) => {"
                "  const elapsed = performance.now() - started; reading = false;"
                "  done([elapsed, bytes.length, Math.max(...pings), pings.length]); },"
                " (reason) => done([-1, String(reason)]));",
                f"{folder}/two-hundred.bin", timeout=320)
            if answer[0] < 0:
                raise SystemExit(f"read_file_bytes failed: {answer[1]}")
            after = (peak_kilobytes(pid), sum(peak_kilobytes(p) for p in web))
            large.append((answer[0], answer[2], answer[3], before, after, resting))
        finally:
            desktop.stop()
finally:
    xserver.stop()

print("first contentful paint after process start")
print(f"  bare WebKitGTK window : {summary(paints['bare'])}")
print(f"  quorel-lpr            : {summary(paints['program'])}")
gap = statistics.median(paints["program"]) - statistics.median(paints["bare"])
print(f"  difference of medians : {gap:+.1f} ms (target: within 150 ms)")
print("page document received after process start (the host's share of the start)")
print(f"  bare WebKitGTK window : {summary(documents['bare'])}")
print(f"  quorel-lpr            : {summary(documents['program'])}")
megabytes = 20.0
print("20 MB through read_file_bytes: from the call to the Uint8Array in the page")
print(f"  {summary(reads)}  ->  {megabytes / (statistics.median(reads) / 1000):.1f} MB/s (target: under 300 ms)")
print("  the same, with the page's copy of it (Uint8Array.from) after")
print(f"  {summary(copied)}")
print("200 MB through read_file_bytes, each in a fresh program")
for elapsed, stall, pings, before, after, resting in large:
    print(f"  read {elapsed:7.1f} ms; longest bridge round trip meanwhile {stall:6.1f} ms ({pings} calls)"
          f" (target: under 50 ms; {resting:.1f} ms over two seconds at rest)")
    print(f"    peak memory: program {after[0] / 1024:6.1f} MB (before the read {before[0] / 1024:.1f}),"
          f" web process {after[1] / 1024:6.1f} MB (before {before[1] / 1024:.1f});"
          f" growth {(after[0] - before[0] + after[1] - before[1]) / 1024 / 200:.2f} x the file"
          " (target: under 3 x)")
PY
