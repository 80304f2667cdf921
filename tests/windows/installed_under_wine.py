"""The Windows installer tried under Wine as a Windows user meets it: it installs
silently into a fresh prefix; the installed program shows its title window
centred, a click opens the maximised editor, a stroke draws, Save writes the
same BMP file as the Linux program for the same stroke, Open of a missing file
shows the system's own reason in the error box, About opens; Print hands a page
to the default printer, which Wine takes from CUPS; Exit ends the program; the
silent uninstaller then leaves nothing of the program in the prefix.

usage: installed_under_wine.py INSTALLER
Runs under tests/e2e/with-display.sh and tests/print/with-cups.sh; INKFOLIO_BIN
is the Linux program that draws the same stroke for the comparison."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "e2e"))
import bmp  # noqa: E402
from driver import App, open_editor, run, wait_for  # noqa: E402
from driver import save_drawing as save_on_linux  # noqa: E402

WINE = "/usr/lib/wine/wine64"
STROKE = [(60, 80), (90, 80), (120, 95), (400, 300)]
# The editor's menu bar, as Qt lays it out: "&Файл" and "&О программе".
FILE_MENU_AT, ABOUT_MENU_AT = (20, 10), (80, 10)
OPEN, SAVE, PRINT, EXIT = 2, 3, 4, 5  # places in the File menu, its separator passed over
DESIGNED_WIDTH = 801
NEW_BUTTON_AT = (DESIGNED_WIDTH - 185 + 8 + 35, 224 + 35)  # the middle of the tool panel's New button
PROGRAM_FILES = "drive_c/Program Files/Inkfolio"
START_MENU_ENTRY = "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Inkfolio.lnk"
UNINSTALL_KEY = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Inkfolio"


def windows_path(path):
    """The path as a Windows program names it: Wine's drive Z: is the root folder."""
    return "Z:" + str(path).replace("/", "\\")


class WindowsApp(App):
    """The installed program, started by Wine in the prefix of env."""

    def __init__(self, program, env):
        self.process = subprocess.Popen([WINE, program], env=env)


def wine(env, *args, timeout=300):
    subprocess.run([WINE, *args], env=env, check=True, timeout=timeout)
    subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=env, check=True, timeout=timeout)


def choose_from_file_menu(editor, place):
    """Opens the File menu with a click and walks down to the item at place."""
    editor.click(*FILE_MENU_AT)
    run("xdotool", "sleep", 0.5, *["key", "Down"] * place, "key", "Return")


def save_drawing(app, editor, path):
    choose_from_file_menu(editor, SAVE)
    app.choose_file("Сохранить как", windows_path(path))
    wait_for(f"{path} written", lambda: os.path.exists(path), timeout=20)


def read_text(window):
    """The window's text as tesseract reads it from a screenshot three times the size."""
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "window.png")
        window.screenshot(shot)
        run("convert", shot, "-scale", "300%", shot)
        return " ".join(run("tesseract", shot, "-").split())


def message_in(window, start, timeout=20):
    """The window's text once tesseract finds start in it, read again until then, as
    the window may not have drawn its text yet."""
    texts = []

    def found():
        texts.append(read_text(window))
        return start in texts[-1]

    try:
        wait_for(f'"{start}" in {window}', found, timeout)
    except AssertionError:
        raise AssertionError(f"{window} reads {texts[-1]!r}") from None
    return texts[-1]


def centred(window):
    x, y, width, height = window.frame_geometry()
    across, down = x + width // 2 - 960, y + height // 2 - 540
    return abs(across) <= 1 and abs(down) <= 8


def draw_on_a_new_drawing(app, editor):
    """Restores the editor, whose drawing area then has its designed size, the same
    whatever the height of the system's menu bar, makes a new drawing of that size
    and draws the stroke on it, placed from the drawing's top, below the menu bar."""
    # Wine may miss a request that comes while it is still settling the maximised
    # window, so the request is repeated as a user would.
    restored = lambda: not editor.is_maximised() and editor.geometry()[2] == DESIGNED_WIDTH
    for _ in range(5):
        run("wmctrl", "-i", "-r", editor.id, "-b", "remove,maximized_vert,maximized_horz")
        try:
            wait_for("the editor restored", restored, timeout=4)
            break
        except AssertionError:
            pass
    assert restored(), f"the editor's client area is {editor.geometry()[2:]}, not designed"
    app.settle()
    editor.click(*NEW_BUTTON_AT)
    shown = editor.shown_picture()
    top = next(y for y in range(shown.height) if shown.pixel(5, y) == (255, 255, 255))
    editor.drag([(x, top + y) for x, y in STROKE])


def linux_drawing(folder):
    """The drawing that the Linux program saves for the same stroke."""
    path = os.path.join(folder, "linux.bmp")
    with App() as app:
        _, editor = open_editor(app)
        draw_on_a_new_drawing(app, editor)
        save_on_linux(app, editor, path)
    return pathlib.Path(path).read_bytes()


def files_of_the_program(prefix):
    """What the prefix holds that is named after the program (the test's printer, which
    Wine copies from CUPS, aside)."""
    found = [str(p.relative_to(prefix)) for p in prefix.rglob("*")
             if "inkfolio" in p.name.lower() and "inkfolio-test" not in p.name]
    registry = "".join((prefix / name).read_text(errors="replace") for name in ("system.reg",
                                                                               "user.reg"))
    return found + [line for line in registry.splitlines() if "Inkfolio" in line]


def main(installer):
    with tempfile.TemporaryDirectory() as folder:
        prefix = pathlib.Path(folder) / "prefix"
        # An English system, whose words for a missing file the error box check knows.
        env = {name: value for name, value in os.environ.items() if not name.startswith("LC_")}
        env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all", LANG="C.UTF-8",
                   WINEDLLOVERRIDES="mshtml=;winemenubuilder.exe=d")
        wine(env, "wineboot", "--init")
        wine(env, installer, "/S")
        program = prefix / PROGRAM_FILES / "inkfolio.exe"
        assert program.is_file(), "the installer put no inkfolio.exe in Program Files"
        assert (prefix / START_MENU_ENTRY).is_file(), "no entry in the Start menu"
        assert UNINSTALL_KEY in (prefix / "system.reg").read_text(), "not in installed programs"

        windows_bmp = pathlib.Path(folder) / "windows.bmp"
        with WindowsApp(windows_path(program), env) as app:
            title = app.wait_window("Inkfolio", timeout=60)
            # Wine frames the window for a Windows caption, the window manager with its
            # own, so the height that centring counts may differ by a few pixels.
            wait_for("the title window centred", lambda: centred(title))
            title.click(212, 200)
            editor = app.wait_window("Inkfolio", besides=[title], timeout=20)
            wait_for("the editor maximised", editor.is_maximised)
            draw_on_a_new_drawing(app, editor)
            save_drawing(app, editor, windows_bmp)

            missing = windows_path(pathlib.Path(folder) / "missing.bmp")
            choose_from_file_menu(editor, OPEN)
            dialog = app.wait_window("Открыть")
            dialog.key("ctrl+a", "BackSpace")
            dialog.type(missing)
            dialog.key("Return")
            app.wait_gone(dialog)
            error_box = app.wait_window("Inkfolio", besides=[title, editor])
            text = message_in(error_box, "Cannot open file")
            # tesseract reads the path's backslashes as it likes.
            assert re.search(r"Cannot open file .*missing", text), f"error box: {text}"
            # Wine's words for ERROR_FILE_NOT_FOUND; tesseract may read "not" as "net".
            assert re.search(r"File \w+ found", text), f"not the system's reason: {text}"
            error_box.key("Return")
            app.wait_gone(error_box)

            editor.click(*ABOUT_MENU_AT)
            about = app.wait_window('О программе "Inkfolio"')
            about.key("Return")
            app.wait_gone(about)

            # Wine's printer driver sends PostScript, which the queue's filters turn into PDF.
            choose_from_file_menu(editor, PRINT)
            page = printed_page(os.environ["INKFOLIO_PRINT_OUT"])
            choose_from_file_menu(editor, EXIT)
            assert app.wait_exit(20) == 0, "Exit did not end the program cleanly"

        drawing = bmp.read(windows_bmp)
        # One drawing pixel a dot of the queue's 600 dots an inch.
        assert page == (1, [(drawing.width, drawing.height, 600, 600)]), f"printed {page}"

        linux_bmp = linux_drawing(folder)
        saved = windows_bmp.read_bytes()
        assert saved == linux_bmp, (
            f"Save under Wine wrote {len(saved)} bytes ({drawing.width} wide), "
            f"the Linux program {len(linux_bmp)}"
        )

        wine(env, str(prefix / PROGRAM_FILES / "uninstall.exe"), "/S")
        left = files_of_the_program(prefix)
        assert not left, f"the uninstaller left {left}"


def printed_page(page):
    """The one page that the queue wrote: (its count of pages, [(width, height,
    x dots an inch, y dots an inch)] of its pictures)."""
    try:
        wait_for("the page printed", lambda: os.path.exists(page) and
                 subprocess.run(["pdfinfo", page], capture_output=True).returncode == 0,
                 timeout=60)
    except AssertionError:
        log = pathlib.Path(os.environ["INKFOLIO_CUPS_DIR"], "log", "error_log")
        print(run("lpstat", "-W", "all", "-l", "-o"), *log.read_text().splitlines()[-15:],
              sep="\n")
        raise
    pages = int(re.search(r"^Pages:\s+(\d+)$", run("pdfinfo", page), re.M).group(1))
    pictures = [line.split() for line in run("pdfimages", "-list", page).splitlines()[2:]]
    return pages, [(int(f[3]), int(f[4]), int(f[12]), int(f[13])) for f in pictures]


if __name__ == "__main__":
    main(*sys.argv[1:])
