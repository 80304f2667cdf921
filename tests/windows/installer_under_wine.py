# SPDX-License-Identifier: MIT
"""The installer under Wine as Windows users meet it, each case in a fresh prefix:
installed silently for the current user (the user's own Programs folder, Start menu
and HKCU), into a folder of the user's choice, and for all users (Program Files,
the common Start menu and HKLM); installed again over itself and over an older
version that had one file more, each time leaving one entry and no file of what it
replaced, and the uninstaller still removing everything. Started by the setup's
finish page and from its Start-menu entry, the program works in the user's own
folder: the first Save proposes it and Open starts in its "img". While the program
runs, the setup and the uninstaller ask the user to close it and, silently, end
with an error; either way they leave everything as it was.

usage: installer_under_wine.py INSTALLER [TEST...]
Runs under tests/e2e/with-display.sh; INSTALLER is build-win/Inkfolio-VERSION-setup.exe
with the folder it was made from, build-win/Inkfolio-VERSION, beside it."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import installed_under_wine as installed  # noqa: E402
from driver import Window  # noqa: E402
from installed_under_wine import WINE, bmp, run, wait_for  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
WINESERVER = "/usr/lib/wine/wineserver"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Inkfolio"
INSTALLED_FILES = {"inkfolio.exe", "bmpconv.exe", "qt.conf", "LICENSE.txt",
                   "translations/qtbase_ru.qm", "uninstall.exe"}
# What the older version shipped besides today's files.
OLDER_VERSION, OLDER_ONLY_FILE = "1.7", "readme.txt"
QUIT_UNCHANGED = 2  # the setup's exit code when it stopped before changing anything
SETUP_TITLE = "Установка Inkfolio"
# Welcome, licence and install mode, then the folder page's button installs.
PAGES_BEFORE_THE_FOLDER = 3


class Prefix:
    """A fresh Wine prefix with the installer's places in it for each install mode."""

    def __init__(self, folder):
        self.root = pathlib.Path(folder) / "prefix"
        self.env = {name: value for name, value in os.environ.items()
                    if not name.startswith("LC_")}
        self.env.update(WINEPREFIX=str(self.root), WINEDEBUG="-all", LANG="C.UTF-8",
                        WINEDLLOVERRIDES="mshtml=;winemenubuilder.exe=d")
        installed.wine(self.env, "wineboot", "--init")
        self.profile, = [user for user in (self.root / "drive_c/users").iterdir()
                         if user.name != "Public"]
        menus = "Microsoft/Windows/Start Menu/Programs"
        self.places = {
            "current user": (self.profile / "AppData/Local/Programs/Inkfolio",
                             self.profile / "AppData/Roaming" / menus / "Inkfolio.lnk", "HKCU"),
            "all users": (self.root / "drive_c/Program Files/Inkfolio",
                          self.root / "drive_c/ProgramData" / menus / "Inkfolio.lnk", "HKLM"),
        }

    def run(self, *args, wait_for_all=True, timeout=120):
        """The exit code of the Windows program args, once it (and, unless told
        otherwise, every program of the prefix) has ended."""
        status = subprocess.run([WINE, *map(str, args)], env=self.env, timeout=timeout).returncode
        if wait_for_all:
            subprocess.run([WINESERVER, "-w"], env=self.env, check=True, timeout=timeout)
        return status

    def uninstall_entry(self, root):
        """{value: data} of the installed programs' entry in root (HKCU or HKLM), or
        None. Exported as a .reg file, which is UTF-16 whatever the console's code page."""
        with tempfile.TemporaryDirectory() as folder:
            exported = pathlib.Path(folder) / "entry.reg"
            status = subprocess.run([WINE, "reg", "export", rf"{root}\{UNINSTALL_KEY}",
                                     installed.windows_path(exported), "/y"], env=self.env, capture_output=True,
                                    timeout=60).returncode
            if status:
                return None
            text = exported.read_text(encoding="utf-16")
        return {name: value.replace("\\\\", "\\") for name, value in
                re.findall(r'^"([^"]+)"="(.*)"\r?$', text, re.M)}

    def on_drive_c(self, path):
        """The path of a file in the prefix as Windows names it."""
        return str(pathlib.PureWindowsPath("C:/", path.relative_to(self.root / "drive_c")))

    def kill(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=60)


def files_in(folder):
    return {str(path.relative_to(folder)) for path in folder.rglob("*") if path.is_file()}


def version_of(installer):
    return re.fullmatch(r"Inkfolio-(.+)-setup\.exe", installer.name)[1]


def older_installer(folder, installer):
    """This installer as an older version that installed one file more."""
    dist = pathlib.Path(folder) / "older"
    shutil.copytree(installer.with_name(f"Inkfolio-{version_of(installer)}"), dist)
    (dist / OLDER_ONLY_FILE).write_text("Inkfolio 1.7\r\n")
    script = (ROOT / "packaging/windows/inkfolio.nsi").read_text()
    for line, added in [
        ('    File "${DIST}\\LICENSE.txt"\n', f'    File "${{DIST}}\\{OLDER_ONLY_FILE}"\n'),
        ('    Delete "$INSTDIR\\LICENSE.txt"\n', f'    Delete "$INSTDIR\\{OLDER_ONLY_FILE}"\n')]:
        assert line in script, f"the installer's file lists no longer have {line!r}"
        script = script.replace(line, line + added)
    nsi = pathlib.Path(folder) / "older.nsi"
    nsi.write_text(script)
    older = pathlib.Path(folder) / f"Inkfolio-{OLDER_VERSION}-setup.exe"
    run("makensis", "-V2", f"-DVERSION={OLDER_VERSION}", f"-DDIST={dist}", f"-DOUTFILE={older}",
        f"-DICON={ROOT / 'assets/inkfolio.ico'}", "-DSIZE_KB=1", nsi)
    return older


def shown_windows():
    """The shown windows of the private display, whichever program they belong to."""
    try:
        found = run("xdotool", "search", "--onlyvisible", "--name", ".")
    except subprocess.CalledProcessError:
        return []  # none
    return [window for window in map(Window, map(int, found.split())) if window.is_shown()]


def window_titled(title, besides=(), timeout=60):
    """A shown window titled title, other than the windows in besides. (The setup's
    pages after the first add a blank to their caption.)"""
    ids = {window.id for window in besides}
    return wait_for(f'a window titled "{title}"', lambda: next(
        (window for window in shown_windows()
         if window.id not in ids and window.title().strip() == title), None), timeout)


class ShellStartedApp(installed.WindowsApp):
    """The program as the shell started it (from the Start menu or for the setup's
    finish page): a Windows process of its own, whose windows are found by title."""

    def __init__(self, prefix, process=None):
        self.prefix, self.process = prefix, process

    @classmethod
    def from_start_menu(cls, prefix, link):
        return cls(prefix, subprocess.Popen([WINE, "start", "/wait", prefix.on_drive_c(link)],
                                            env=prefix.env))

    def shown_windows(self):
        return shown_windows()

    def exit(self, editor):
        installed.choose_from_file_menu(self, editor, installed.EXIT)
        wait_for("the program ended", lambda: not any(
            window.title() == "Inkfolio" for window in shown_windows()), timeout=30)

    def __exit__(self, *exception):
        self.prefix.kill()
        if self.process:
            self.process.wait(30)


def page_header(window):
    """A picture of the top of the setup's page, where each page has its own title."""
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "header.ppm"
        run("import", "-window", window.id, "-crop", "480x56+0+0", path)
        return path.read_bytes()


def through_pages(prefix, installer, pages):
    """Starts the setup with its pages and presses Enter on the first pages as a user
    who takes every default (the welcome, the licence, the install mode); then Enter
    on the folder page, which installs. The setup's process and window."""
    process = subprocess.Popen([WINE, installer], env=prefix.env)
    setup = window_titled(SETUP_TITLE)
    for _ in range(pages):
        shown = wait_for("the page drawn", lambda: page_header(setup), timeout=10)
        setup.key("Return")
        wait_for("the next page", lambda: page_header(setup) != shown, timeout=20)
    setup.key("Return")
    return process, setup


class InstallerTest(unittest.TestCase):
    installer = None

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.prefix = Prefix(self.folder)
        self.addCleanup(self.prefix.kill)

    def install(self, installer, mode):
        arguments = ["/S"] + (["/AllUsers"] if mode == "all users" else [])
        self.assertEqual(self.prefix.run(installer, *arguments), 0, f"install for {mode}")

    def assert_installed(self, mode, version):
        """Exactly today's files in the mode's folder, its Start-menu entry and one
        entry in the installed programs, in the mode's registry, naming this version."""
        folder, link, root = self.prefix.places[mode]
        self.assertEqual(files_in(folder), INSTALLED_FILES)
        self.assertTrue(link.is_file(), f"no {link}")
        entry = self.prefix.uninstall_entry(root)
        self.assertIsNotNone(entry, f"no entry in {root}")
        self.assertEqual(entry["DisplayVersion"], version)
        self.assertEqual(entry["InstallLocation"], self.prefix.on_drive_c(folder))
        other_mode, = set(self.prefix.places) - {mode}
        other_folder, other_link, other_root = self.prefix.places[other_mode]
        self.assertIsNone(self.prefix.uninstall_entry(other_root), f"an entry in {other_root}")
        self.assertFalse(other_folder.exists(), f"{other_folder} made")
        self.assertFalse(other_link.exists(), f"{other_link} made")

    def uninstall(self, mode):
        folder = self.prefix.places[mode][0]
        self.assertEqual(self.prefix.run(folder / "uninstall.exe", "/S"), 0)
        left = installed.files_of_the_program(self.prefix.root)
        self.assertEqual(left, [], f"the uninstaller left {left}")

    def test_install_again_and_over_an_older_version_for_each_mode(self):
        version = version_of(self.installer)
        older = older_installer(self.folder, self.installer)
        for mode in self.prefix.places:
            with self.subTest(mode=mode):
                folder = self.prefix.places[mode][0]
                self.install(self.installer, mode)
                self.assert_installed(mode, version)
                self.install(self.installer, mode)
                self.assert_installed(mode, version)
                self.uninstall(mode)

                self.install(older, mode)
                self.assertIn(OLDER_ONLY_FILE, files_in(folder))
                self.install(self.installer, mode)
                self.assert_installed(mode, version)
                self.uninstall(mode)

    def test_silent_install_into_a_folder_of_ones_own(self):
        folder = self.prefix.root / "drive_c/Рисование/Inkfolio"
        self.assertEqual(self.prefix.run(self.installer, "/S",
                                         f"/D={self.prefix.on_drive_c(folder)}"), 0)
        self.assertEqual(files_in(folder), INSTALLED_FILES)
        self.assertEqual(self.prefix.uninstall_entry("HKCU")["InstallLocation"],
                         self.prefix.on_drive_c(folder))
        self.assertEqual(self.prefix.run(folder / "uninstall.exe", "/S"), 0)
        self.assertFalse(folder.exists(), f"the uninstaller left {folder}")
        self.assertEqual(installed.files_of_the_program(self.prefix.root), [])

    def first_save(self, app, name):
        """Opens the editor, draws on a new drawing and saves it under a bare name,
        which lands in the folder that the Save dialog proposes; the editor and the
        drawing's top."""
        title = app.wait_window("Inkfolio", timeout=60)
        title.click(212, 200)
        editor = app.wait_window("Inkfolio", besides=[title], timeout=20)
        top = installed.draw_on_a_new_drawing(app, editor)
        installed.choose_from_file_menu(app, editor, installed.SAVE)
        app.choose_file("Сохранить как", name)
        saved = self.prefix.profile / f"{name}.bmp"
        wait_for(f"{saved} written", saved.exists, timeout=20)
        return editor, top

    def test_started_from_the_setup_and_the_start_menu_in_the_users_folder(self):
        process, _ = through_pages(self.prefix, self.installer, PAGES_BEFORE_THE_FOLDER)
        setup = window_titled(SETUP_TITLE)
        # The finish page, like the welcome page, has the dark picture down its side.
        wait_for("the finish page", lambda: sum(setup.pixel(20, 100)) < 200, timeout=60)
        setup.key("Return")  # "Готово", with "Запустить Inkfolio" ticked
        self.assertEqual(process.wait(60), 0)
        with ShellStartedApp(self.prefix) as app:
            editor, _ = self.first_save(app, "first")
            app.exit(editor)

        picture_folder = self.prefix.profile / "img"
        picture_folder.mkdir()
        (picture_folder / "picture.bmp").write_bytes(bmp.encode24(installed.PICTURE))
        link = self.prefix.places["current user"][1]
        with ShellStartedApp.from_start_menu(self.prefix, link) as app:
            editor, top = self.first_save(app, "second")
            # Open starts in "img" there.
            installed.choose_from_file_menu(app, editor, installed.OPEN)
            app.choose_file("Открыть", "picture.bmp")
            x, y = installed.PICTURE_AT
            editor.click(x, top + y)
            installed.wait_colour(editor, (x + 1, top + y + 1), installed.PICTURE.pixel(1, 1))
            app.exit(editor)

    def test_a_running_copy_is_closed_first_or_nothing_changes(self):
        self.install(self.installer, "current user")
        folder, link, _ = self.prefix.places["current user"]
        unchanged = lambda: {name: (folder / name).stat().st_mtime_ns
                             for name in files_in(folder)}
        installed_before = unchanged()
        with ShellStartedApp.from_start_menu(self.prefix, link) as app:
            title = app.wait_window("Inkfolio", timeout=60)
            self.assertEqual(self.prefix.run(self.installer, "/S", wait_for_all=False),
                             QUIT_UNCHANGED, "installed over a running copy")
            # In place (_?=), as the setup runs it, so that the exit code is its own.
            in_place = f"_?={self.prefix.on_drive_c(folder)}"
            self.assertEqual(self.prefix.run(folder / "uninstall.exe", "/S", in_place,
                                             wait_for_all=False),
                             QUIT_UNCHANGED, "uninstalled while a copy runs")

            # With its pages, the setup asks; "Повтор" asks again while the program
            # runs, "Отмена" ends it.
            process, setup = through_pages(self.prefix, self.installer, PAGES_BEFORE_THE_FOLDER)
            ask = window_titled(SETUP_TITLE, besides=[setup, title])
            ask.key("Return")
            app.wait_gone(ask)
            ask = window_titled(SETUP_TITLE, besides=[setup, title])
            ask.key("Escape")
            self.assertEqual(process.wait(30), QUIT_UNCHANGED)

            uninstaller = subprocess.Popen([WINE, folder / "uninstall.exe", in_place],
                                           env=self.prefix.env)
            ask = wait_for("the uninstaller asks", lambda: next(
                (window for window in shown_windows() if "Inkfolio" in window.title()
                 and window.id != title.id), None), timeout=60)
            ask.key("Escape")
            self.assertEqual(uninstaller.wait(30), QUIT_UNCHANGED)

            self.assertEqual(unchanged(), installed_before)
            self.assertIsNotNone(self.prefix.uninstall_entry("HKCU"))
            title.close()
        subprocess.run([WINESERVER, "-w"], env=self.prefix.env, check=True, timeout=120)
        self.uninstall("current user")


if __name__ == "__main__":
    InstallerTest.installer = pathlib.Path(sys.argv[1]).resolve()
    unittest.main(argv=sys.argv[:1] + sys.argv[2:])
