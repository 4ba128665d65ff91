#!/usr/bin/env python3
"""The recovery store of the desktop program, in a real window under Xvfb,
against another user of the same machine and on a full disk. A second user,
made for the test, does what it can to the data folder: makes it first,
open to all, plants copies, links named as copies and a dangling link for a
lock, and tries to read the user's copy. The program keeps no copy in a
folder others may change and says so in the banner, follows no link, offers
only the user's own copies no larger than an import may hold, writes them
for the user alone, and tells a full disk once, keeping the next copy once
there is room. A start file larger than an import may hold is refused from
its size.

Usage: host/tests/recovery_store_probe_test.py [-v]   (as root: useradd,
runuser and a tmpfs mount need it; LPR_PROGRAM may point elsewhere)"""
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, XServer, have_tools, program_path, wait_until  # noqa: E402

NOT_KEPT = "No se guarda copia de recuperación: "
# The offer's button: a file's own banner beside it has "Ver informe".
OFFER = ("([...document.querySelectorAll('.banner button.banner-action')]"
         ".find((b) => b.textContent.startsWith('Recuperar')) ?? null)")


def planted_copy():
    """A whole, intact copy as another user can make one: its checksum (64-bit FNV-1a) is no secret."""
    text = b"quorel-lpr recovery copy 1\nsaved 0\nnofile\nrows 1\nEV1L000\t\t\\x1b]0;owned\\x07\t\t\tActive\n"
    checksum = 0xcbf29ce484222325
    for byte in text:
        checksum = ((checksum ^ byte) * 0x100000001b3) % (1 << 64)
    return text + b"end %016x\n" % checksum


PLANTED = planted_copy()
# Larger than the page may import (192 MiB): never offered, never read.
LARGEST_PAGE_IMPORT = 192 << 20


def banner_texts(desktop):
    return desktop.script("return [...document.querySelectorAll('.banner')].map((b) => b.textContent);")


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


class ProgramWindow:
    """The program in a window over a data folder of the test's choosing."""

    def __init__(self, data_home, *args):
        self.xserver = XServer(extra_env={"XDG_DATA_HOME": data_home})
        try:
            self.desktop = Desktop(program_path(), self.xserver, args=args)
            wait_until(lambda: self.desktop.script("return !!document.querySelector('.app:not([aria-busy])');"),
                       what="the page's screen")
        except BaseException:
            self.xserver.stop()
            raise

    def pid(self):
        return int(self.desktop.x("xdotool", "getwindowpid", self.desktop.window).strip())

    def change(self, plate):
        """A change to the list, whose copy the program then tries to keep."""
        if not self.desktop.script("return document.querySelectorAll('tr[data-id]').length;"):
            self.desktop.click_button("Añadir fila")
            wait_until(lambda: self.desktop.script("return document.querySelectorAll('tr[data-id]').length;") == 1,
                       what="the added row")
        self.desktop.type_into('tbody input[data-field="plate"]', plate)

    def told(self, text):
        return wait_until(lambda: any(text in banner for banner in banner_texts(self.desktop)),
                          what=f"the banner {text!r}")

    def offered(self):
        return self.desktop.script(f"return {OFFER} !== null;")

    def stop(self):
        try:
            self.desktop.stop()
        finally:
            self.xserver.stop()


@unittest.skipUnless(have_tools() and os.geteuid() == 0 and shutil.which("useradd") and shutil.which("runuser"),
                     "needs root, useradd, runuser, Xvfb, WebKitWebDriver and xdotool")
class AnotherUserTest(unittest.TestCase):
    def setUp(self):
        self.other = f"lprstore{os.getpid() % 100000}"
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/bin/sh", self.other],
                       check=True, capture_output=True)
        self.folder = tempfile.mkdtemp(prefix="lpr-recovery-store-")
        os.chmod(self.folder, 0o755)
        # A data folder shared with others, as a pre-made XDG_DATA_HOME can be.
        self.shared = os.path.join(self.folder, "shared")
        os.mkdir(self.shared)
        os.chmod(self.shared, 0o1777)
        self.workbook = os.path.join(self.folder, "important.xlsx")
        with open(self.workbook, "wb") as workbook:
            workbook.write(b"the user's workbook")
        self.window = None

    def tearDown(self):
        if self.window:
            self.window.stop()
        subprocess.run(["userdel", self.other], capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)

    def as_other(self, *command, content=None):
        return subprocess.run(["runuser", "-u", self.other, "--", *command], input=content, capture_output=True,
                              timeout=30)

    def plant(self, store, name, target=None):
        """As the other user: a copy, or a link named as one, in `store`."""
        path = os.path.join(store, name)
        if target is None:
            done = self.as_other("sh", "-c", 'cat > "$1"', "sh", path, content=PLANTED)
        else:
            done = self.as_other("ln", "-s", target, path)
        self.assertEqual(done.returncode, 0, done.stderr)
        return path

    def untouched(self):
        with open(self.workbook, "rb") as workbook:
            return workbook.read() == b"the user's workbook"

    def test_a_folder_the_other_user_made_keeps_no_copy_and_offers_none(self):
        # The other user makes the program's folder first, open to all, and
        # plants a copy with a dangling link for its lock, and a link named
        # as a copy, to the user's workbook.
        store = os.path.join(self.shared, "quorel-lpr")
        self.assertEqual(self.as_other("mkdir", "-m", "0777", store).returncode, 0)
        self.plant(store, "recovery-copy-00000000000000aa.txt")
        created = os.path.join(self.folder, "created-through-the-link")
        self.plant(store, "recovery-copy-00000000000000aa.lock", target=created)
        self.plant(store, "recovery-copy-00000000000000bb.txt", target=self.workbook)
        planted = sorted(os.listdir(store))
        self.window = ProgramWindow(self.shared)
        self.window.change("1111aaa")
        self.window.told(NOT_KEPT + f"la carpeta {store} no es segura")
        self.assertFalse(self.window.offered())
        self.assertFalse(os.path.lexists(created))
        self.assertTrue(self.untouched())
        self.assertEqual(sorted(os.listdir(store)), planted, "nothing of the user's is there")
        # Told once: a second change tries again, and says nothing new.
        self.window.desktop.script("document.querySelector('.banner-error button').click();")
        self.window.change("2222bbb")
        self.assertEqual(sorted(os.listdir(store)), planted)

    def test_the_users_own_folder_made_open_to_all_is_not_used_either(self):
        data_home = os.path.join(self.folder, "home-data")
        store = os.path.join(data_home, "quorel-lpr")
        os.makedirs(store)
        os.chmod(store, 0o777)
        self.plant(store, "recovery-copy-00000000000000cc.txt")
        self.window = ProgramWindow(data_home)
        self.window.change("1111aaa")
        self.window.told(NOT_KEPT + f"la carpeta {store} no es segura")
        self.assertFalse(self.window.offered())

    def test_in_the_users_own_folder_only_the_users_copies_are_offered_and_kept_for_the_user_alone(self):
        data_home = os.path.join(self.folder, "home-data")
        store = os.path.join(data_home, "quorel-lpr")
        os.makedirs(store, mode=0o700)
        # The other user's copy, there from before the folder was the user's
        # alone; a copy larger than an import may hold (the 16-million-row copy).
        planted = os.path.join(store, "recovery-copy-00000000000000dd.txt")
        with open(planted, "wb") as copy:
            copy.write(PLANTED)
        os.chown(planted, int(self.as_other("id", "-u").stdout), -1)
        huge = os.path.join(store, "recovery-copy-00000000000000ee.txt")
        with open(huge, "wb") as copy:
            copy.truncate(LARGEST_PAGE_IMPORT + 1)
        self.window = ProgramWindow(data_home)
        self.window.change("1111aaa")
        copies = wait_until(lambda: [path for path in glob.glob(os.path.join(store, "recovery-copy-*.txt"))
                                     if path not in (planted, huge)], what="the user's copy")
        self.assertFalse(self.window.offered())
        self.assertEqual(stat.S_IMODE(os.lstat(copies[0]).st_mode), 0o600)
        self.assertNotEqual(self.as_other("cat", copies[0]).returncode, 0, "the other user reads no copy")
        self.assertLess(peak_kb(self.window.pid()), 300 * 1024, "the large copy was never read")

    def test_a_start_file_larger_than_an_import_may_hold_is_refused_unread(self):
        sparse = os.path.join(self.folder, "grande.csv")
        with open(sparse, "wb") as file:
            file.truncate(1 << 30)
        self.window = ProgramWindow(self.shared, sparse)
        self.window.told("No se pudo abrir el archivo.")
        self.assertLess(peak_kb(self.window.pid()), 300 * 1024, "the file was not read")


@unittest.skipUnless(have_tools() and os.geteuid() == 0, "needs root (a tmpfs mount), Xvfb and WebKitWebDriver")
class FullDiskTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lpr-recovery-full-")
        self.disk = os.path.join(self.folder, "disk")
        os.mkdir(self.disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0755", "tmpfs", self.disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.skipTest("no tmpfs can be mounted here: " + mounted.stderr.decode(errors="replace").strip())
        self.window = None

    def tearDown(self):
        if self.window:
            self.window.stop()
        subprocess.run(["umount", self.disk], capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_a_full_disk_is_told_once_and_the_next_change_is_kept_once_there_is_room(self):
        os.makedirs(os.path.join(self.disk, "quorel-lpr"), mode=0o700)
        filler = os.path.join(self.disk, "filler")
        with open(filler, "wb", buffering=0) as fill:
            try:
                while True:
                    fill.write(b"\0" * 4096)
            except OSError:
                pass
        self.window = ProgramWindow(self.disk)
        self.window.change("1111aaa")
        self.window.told(NOT_KEPT + "no hay espacio en el disco")
        self.assertEqual(glob.glob(os.path.join(self.disk, "quorel-lpr", "*.txt")), [])
        os.remove(filler)
        self.window.change("2222bbb")
        copy = wait_until(lambda: glob.glob(os.path.join(self.disk, "quorel-lpr", "*.txt")), what="the copy")
        with open(copy[0]) as kept:
            self.assertIn("2222BBB", kept.read())
        wait_until(lambda: not any(NOT_KEPT in text for text in banner_texts(self.window.desktop)),
                   what="the banner to go once a copy is kept")


if __name__ == "__main__":
    unittest.main()
