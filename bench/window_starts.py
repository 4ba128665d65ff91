#!/usr/bin/env python3
"""Starts the desktop program N times in a row in one real window under Xvfb,
as the window tests do, and counts how its page's core loaded: starts that
showed "No se pudo cargar el programa.", starts where a load failed and was
tried again (the program's lines on standard error, printed here), and
starts that gave no window at all. Not part of `make bench`: run it on a
loaded machine to see how often a start fails, and why.

Usage: bench/window_starts.py [N]   (N defaults to 100; LPR_PROGRAM may point
elsewhere than build/bin/quorel-lpr)"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "host", "tests"))
from desktop import Desktop, XServer, program_path, wait_until  # noqa: E402

LOADED = "const app = document.querySelector('.app'); return !!app && !app.hasAttribute('aria-busy');"


def main():
    starts = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    shown = retried = windowless = 0
    xserver = XServer()
    try:
        for _ in range(starts):
            try:
                desktop = Desktop(program_path(), xserver)
            except (AssertionError, OSError) as failure:
                windowless += 1
                print(f"no window: {failure}", file=sys.stderr)
                continue
            try:
                wait_until(lambda: desktop.script(LOADED), timeout=60, what="the core to load or fail")
                shown += "No se pudo cargar el programa." in (desktop.banner() or "")
                retried += bool(desktop.core_failures())
            finally:
                desktop.stop()  # prints the program's lines on failed loads
    finally:
        xserver.stop()
    print(f"{starts} starts: {shown} showed the load failure, {retried} had a failed load tried again"
          f" or shown, {windowless} gave no window")


if __name__ == "__main__":
    main()
