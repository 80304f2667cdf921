# SPDX-License-Identifier: MIT
"""The Windows installer tried under Wine as a Windows user meets it: it installs
silently into a fresh prefix, for the current user; the installed program shows
its title window centred and a click opens the maximised editor. There every command of the
panel and the menu is used once (New, brush, pen, eraser, colour, rectangle,
font, text, Open of a picture placed at the next press, Back, Save; the
editor closed with Alt+F4 and opened again), and each Save writes the same BMP
file as the Linux program driven through the same steps; Open of a missing file
shows the system's own reason in the error box, in Russian as the Windows of a
Russian PC gives it, About opens, Print with no
printer installed says so. A second run, once CUPS has a
default queue, hands a page to it through Wine. Exit ends the program; the
silent uninstaller then leaves nothing of the program in the prefix. On the way:
the title window and the restored editor have no sizing frame and keep their
size when another program or the window manager asks for another one, the
program has one task bar entry, and the About window's author line starts
the mail program shown. The title window, the tool panel and the About window show
what the Linux program shows, part by part (screens.py), in a prefix whose fonts
have the widths of Windows's own. Once done, the program runs again at 150 %.

usage: installed_under_wine.py INSTALLER
Runs under tests/e2e/with-display.sh and tests/print/with-cups.sh --no-queue;
INKFOLIO_BIN is the Linux program driven through the same steps for the
comparison, INKFOLIO_MAIL_HANDLER the Windows program that stands in for the
mail program (tests/windows/mail_handler.cpp), INKFOLIO_RESIZE_WINDOW the one that
resizes its windows (tests/windows/resize_window.cpp)."""

import difflib
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "e2e"))
import bmp  # noqa: E402
import screens  # noqa: E402
from driver import (  # noqa: E402
    TOOL_PANEL_WIDTH, App, Window, open_editor, run, until_done, wait_for)

WINE = "/usr/lib/wine/wine64"
STROKE = [(60, 80), (90, 80), (120, 95), (400, 300)]
PEN_STROKE = [(60, 200), (100, 200), (140, 230)]
ERASER_STROKE = STROKE[:2]  # over the brush's stamps, so that each one shows
COLOUR, COLOUR_NAME = (200, 30, 30), "#c81e1e"
RECTANGLE = (200, 140), (330, 220)
TEXT, TEXT_AT = "Inkfolio", (210, 150)
# The glyphs come from the fonts of each system: around the text the drawings may differ.
TEXT_BOX = (*TEXT_AT, 200, 30)
PICTURE, PICTURE_AT = bmp.test_pattern(37, 23), (450, 100)
# The editor's menu bar, as Qt lays it out: "&Файл" and "&О программе".
FILE_MENU_AT, ABOUT_MENU_AT = (20, 10), (80, 10)
OPEN, SAVE, PRINT, EXIT = 2, 3, 4, 5  # places in the File menu, its separator passed over
AUTHOR_LINE_AT = (100, 166)  # the About window's mail link, 345 by 23 at (8, 155)
SW_SHOWNORMAL = 1
# At 150 % (Wine's LogPixels 144) the windows' sizes in the screen's pixels.
SCALED_TITLE_CLIENT, SCALED_STAMP = (636, 599), 15  # 424x399 and a stamp 10 wide
DESIGNED_WIDTH = 801
# The tool panel's buttons (70 by 70) and memo, by their top-left corner on the panel.
PANEL = dict(pen=(104, 13), colour=(8, 89), eraser=(104, 89), new=(8, 224), open=(104, 224),
             rectangle=(8, 300), back=(104, 300), memo=(8, 384), write=(8, 496),
             font=(100, 496))
WHITE = (255, 255, 255)
# Wine's stand-ins for the Windows fonts have other widths; these have the same (fonts-liberation).
FONT_REPLACEMENTS = {"Times New Roman": "Liberation Serif", "Arial": "Liberation Sans",
                     "MS Sans Serif": "Liberation Sans"}
# A silent install is the current user's: under the user's profile and in HKCU.
INSTALLED_FOLDER = "AppData/Local/Programs/Inkfolio"
START_MENU_ENTRY = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Inkfolio.lnk"
UNINSTALL_KEY = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Inkfolio"


def windows_path(path):
    """The path as a Windows program names it: Wine's drive Z: is the root folder."""
    return "Z:" + str(path).replace("/", "\\")


class WineWindow(Window):
    """A window of a Windows program. Wine drops a press that comes while it is still
    activating the window, as after a window of the program shows or closes, so a
    press waits until the window has been active for a moment."""

    def click(self, x, y, button=1):
        self.wait_active()
        super().click(x, y, button)

    def press(self, x, y):
        self.wait_active()
        super().press(x, y)


class WindowsApp(App):
    """The installed program, started by Wine in the prefix of env."""

    window = WineWindow

    def __init__(self, program, env):
        self.process = subprocess.Popen([WINE, program], env=env)


def wine(env, *args, timeout=300):
    subprocess.run([WINE, *args], env=env, check=True, timeout=timeout)
    subprocess.run(["/usr/lib/wine/wineserver", "-w"], env=env, check=True, timeout=timeout)


def choose_from_file_menu(app, editor, place):
    """Opens the File menu with a click and walks down to the item at place, once
    the menu has popped up (at the editor's left edge, unlike a hint of the panel)."""
    before = set(app.shown_windows())
    left = editor.geometry()[0]

    def popped_up():
        try:
            return [window for window in set(app.shown_windows()) - before
                    if abs(window.geometry()[0] - left) < TOOL_PANEL_WIDTH]
        except KeyError:  # a window gone while it was looked at
            return []

    until_done("the File menu popped up", lambda: editor.click(*FILE_MENU_AT), popped_up)
    # Keys that come once the menu has gone again would reach the editor's text field.
    app.settle()
    assert popped_up(), "the File menu closed again by itself"
    run("xdotool", *["key", "Down"] * place, "key", "Return")


def save_drawing(app, editor, path, name_of):
    choose_from_file_menu(app, editor, SAVE)
    app.choose_file("Сохранить как", name_of(path))
    wait_for(f"{path} written", lambda: os.path.exists(path), timeout=20)


def read_text(window):
    """The window's text with English words, then with Russian ones: one reading with both
    mistakes the English words of a Russian system's message for Russian ones."""
    return " | ".join(window.text(words) for words in ("eng", "rus"))


def reads_like(text, wanted, least=0.8):
    """Whether some stretch of text reads like wanted, but for a letter or two that
    tesseract misreads ("Cannct" for "Cannot"), whatever the case."""
    text, wanted = text.lower(), wanted.lower()
    return any(difflib.SequenceMatcher(None, text[i:i + len(wanted)], wanted).ratio() >= least
               for i in range(max(1, len(text) - len(wanted) + 1)))


def message_in(window, start, timeout=20):
    """The window's text once it reads like start, read again until then, as the window
    may not have drawn its text yet."""
    texts = []

    def found():
        texts.append(read_text(window))
        return reads_like(texts[-1], start)

    try:
        wait_for(f'"{start}" in {window}', found, timeout)
    except AssertionError:
        raise AssertionError(f"{window} reads {texts[-1]!r}") from None
    return texts[-1]


def centred(window):
    x, y, width, height = window.frame_geometry()
    across, down = x + width // 2 - 960, y + height // 2 - 540
    return abs(across) <= 1 and abs(down) <= 8


def click_panel(editor, top, name):
    """Clicks the middle of a part of the restored editor's tool panel, which starts
    below the menu bar, top pixels high."""
    x, y = PANEL[name]
    editor.click(DESIGNED_WIDTH - TOOL_PANEL_WIDTH + x + 35, top + y + 35)


def wait_colour(editor, point, colour):
    wait_for(f"{colour} at {point}", lambda: editor.pixel(*point) == colour)


def stroke(editor, points, colour):
    """Drags through points as Window.drag does, waiting at each one until its stamp
    shows in colour (Windows merges the moves that the program has not yet taken)."""
    middle = lambda x, y: (x + 5, y + 5)  # of a stamp 10 wide
    (x, y), *rest = points
    editor.press(x, y)
    wait_colour(editor, middle(x, y), colour)
    for x, y in rest:
        run("xdotool", "mousemove", "--window", editor.id, x, y)
        wait_colour(editor, middle(x, y), colour)
    editor.release()


def restore(app, editor):
    """Restores the editor, whose drawing area then has its designed size, the same
    whatever the height of the system's menu bar."""
    # Wine may miss a request that comes while it is still settling the maximised
    # window, so the request is repeated as a user would.
    until_done("the editor restored to its designed size",
               lambda: run("wmctrl", "-i", "-r", editor.id, "-b",
                           "remove,maximized_vert,maximized_horz"),
               lambda: restored(editor))
    app.settle()


def restored(editor):
    return not editor.is_maximised() and editor.geometry()[2] == DESIGNED_WIDTH


def assert_keeps_size(window, name):
    """Asks the window manager to resize the window, as another program may: a window
    without sizing edges keeps its size."""
    size = window.geometry()[2:]
    run("wmctrl", "-i", "-r", window.id, "-e", "0,-1,-1,1000,700")
    run("xdotool", "windowsize", window.id, 174, 549)
    time.sleep(0.5)
    assert window.geometry()[2:] == size, f"the {name} was resized to {window.geometry()[2:]}"


def assert_fixed_frames(env, windows):
    """Another Windows program asks each of the windows, by name, for a frame of
    another size (SetWindowPos), then the window manager does: none has a sizing
    frame, and each keeps its size."""
    sizes = {name: window.geometry()[2:] for name, window in windows.items()}
    resizer = windows_path(os.environ["INKFOLIO_RESIZE_WINDOW"])
    answers = subprocess.run([WINE, resizer, "Inkfolio", "500", "300"], env=env, check=True,
                             capture_output=True, text=True, timeout=60).stdout.splitlines()
    assert len(answers) == len(windows), f"another program found the windows {answers}"
    for answer in answers:
        before, after, frame = answer.split()
        assert frame == "fixed", f"a window of {before} has a sizing frame"
        assert after == before, f"another program resized a window of {before} to {after}"
    for name, window in windows.items():
        assert window.geometry()[2:] == sizes[name], (
            f"the {name} was resized to {window.geometry()[2:]} by another program")
        assert_keeps_size(window, name)


def taskbar_entries(app):
    """The program's shown windows that a task bar lists: those not marked to skip it."""
    return [window for window in app.shown_windows()
            if "SKIP_TASKBAR" not in window.states()]


def assert_one_taskbar_entry(app, when):
    entries = taskbar_entries(app)
    assert len(entries) == 1, f"with {when}, the task bar lists {len(entries)} windows"


def prepare_prefix(env, folder):
    """A fresh prefix with the mail program's stand-in registered for "mailto:" links,
    noting in folder/mail.log how it was started, and with the Windows fonts that the
    program names replaced by fonts of the same widths, as a Windows PC has them."""
    wine(env, "wineboot", "--init")
    for face, same_widths in FONT_REPLACEMENTS.items():
        wine(env, "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", face, "/d",
             same_widths, "/f")
    handler = windows_path(os.environ["INKFOLIO_MAIL_HANDLER"])
    log = windows_path(pathlib.Path(folder) / "mail.log")
    wine(env, "reg", "add", r"HKCR\mailto\shell\open\command", "/ve", "/d",
         f'"{handler}" "{log}" "%1"', "/f")
    return pathlib.Path(folder) / "mail.log"


def assert_mail_program_shown(about, log):
    """A click on the author line starts the mail program, once."""
    about.click(*AUTHOR_LINE_AT)
    wait_for("the mail program started by a click on the author line", log.exists, timeout=20)
    wait_for("the mail program's note written", lambda: len(log.read_text().splitlines()) == 3)
    show, startup_show, link = log.read_text().splitlines()
    assert link.startswith("mailto:"), f"the author line opened {link}"
    assert (int(show), int(startup_show)) == (SW_SHOWNORMAL, SW_SHOWNORMAL), (
        f"the mail program was started with show commands {show} and {startup_show}")


def draw_on_a_new_drawing(app, editor):
    """Restores the editor, makes a new drawing of its drawing area's size and draws
    the stroke on it, placed from the drawing's top, below the menu bar. The height
    of the menu bar."""
    restore(app, editor)
    click_panel(editor, 0, "new")  # within the button whatever the menu bar's height
    shown = editor.shown_picture()
    top = next(y for y in range(shown.height) if shown.pixel(5, y) == WHITE)
    stroke(editor, [(x, top + y) for x, y in STROKE], (0, 0, 0))
    return top


def use_every_command(app, title, editor, picture, saves, name_of):
    """Drives the editor through every command of its panel and menu as a user
    does, with the picture file to open, and saves the drawing twice, as the two
    paths of saves: once the picture is placed, and after Back, once the editor
    has been closed with Alt+F4 and opened again. name_of is a path as the
    program names it. The editor window as it is shown again."""
    top = draw_on_a_new_drawing(app, editor)
    at = lambda x, y: (x, top + y)
    click_panel(editor, top, "pen")
    stroke(editor, [at(*point) for point in PEN_STROKE], (0, 0, 0))
    click_panel(editor, top, "eraser")
    stroke(editor, [at(*point) for point in ERASER_STROKE], WHITE)

    click_panel(editor, top, "colour")
    dialog = app.wait_window("Выбор цвета")
    dialog.key("alt+h", "ctrl+a")  # the HTML field of the colour
    dialog.type(COLOUR_NAME)
    dialog.key("Return")
    app.wait_gone(dialog)
    click_panel(editor, top, "rectangle")
    for corner in RECTANGLE:
        editor.click(*at(*corner))
    (left, upper), (right, lower) = RECTANGLE
    wait_colour(editor, at((left + right) // 2, (upper + lower) // 2), COLOUR)

    click_panel(editor, top, "memo")
    editor.type(TEXT)
    click_panel(editor, top, "font")
    dialog = app.wait_window("Выбор шрифта")
    dialog.key("Return")  # the font it opens at
    app.wait_gone(dialog)
    click_panel(editor, top, "write")
    editor.click(*at(*TEXT_AT))
    wait_colour(editor, at(*TEXT_AT), WHITE)  # the text's box, on the rectangle

    click_panel(editor, top, "open")
    app.choose_file("Открыть", name_of(picture))
    editor.click(*at(*PICTURE_AT))
    inside = at(PICTURE_AT[0] + 1, PICTURE_AT[1] + 1)
    wait_colour(editor, inside, PICTURE.pixel(1, 1))
    save_drawing(app, editor, saves[0], name_of)

    click_panel(editor, top, "back")
    wait_colour(editor, inside, WHITE)
    editor.close(timeout=30)  # Wine may be slow to hand the close on
    editor = open_editor_again(app, title)
    wait_for("the editor shown again as it was closed", lambda: restored(editor))
    save_drawing(app, editor, saves[1], name_of)
    # Until the editor is active again, its panel shows which part has the focus
    # otherwise than the other system's does.
    editor.wait_active()
    app.settle()
    return editor


def open_editor_again(app, title):
    """Clicks the title window's picture, which Wine activates as the editor, the
    window it owns, closes; the editor as it shows."""
    title.click(212, 200)
    return app.wait_window("Inkfolio", besides=[title])


def linux_drawings(folder, picture):
    """The files that the Linux program saves for the same steps, and what the screen
    shows of its windows on the way (screens.WINDOWS)."""
    saves = [pathlib.Path(folder) / f"linux-{i}.bmp" for i in (1, 2)]
    with App() as app:
        seen = {"title": shown(app, app.wait_window("Inkfolio"))}
        title, editor = open_editor(app)
        editor = use_every_command(app, title, editor, picture, saves, str)
        seen["panel"] = screens.panel(editor)
        editor.click(*ABOUT_MENU_AT)
        about = app.wait_window('О программе "Inkfolio"')
        seen["about"] = shown(app, about)
        about.confirm()
    return saves, seen


def shown(app, window):
    """The window's client area as the screen shows it, once the program has drawn it."""
    app.settle()
    return window.shown_picture()


def without_text(drawing):
    """The drawing with the text's surroundings made white, once the text has shown there."""
    x, y, width, height = TEXT_BOX
    assert bmp.dark_box(bmp.cropped(drawing, *TEXT_BOX)), "the text is not in the drawing"
    return bmp.placed(drawing, bmp.blank(width, height), x, y)


def assert_same_drawing(saved, linux):
    """Save writes the same file on both systems, but for the glyphs of the text."""
    ours, theirs = bmp.read(saved), bmp.read(linux)
    assert (ours.width, ours.height) == (theirs.width, theirs.height), (
        f"{saved.name} is {ours.width}x{ours.height}, the Linux program's {theirs.width}x"
        f"{theirs.height}")
    ours, theirs = without_text(ours), without_text(theirs)
    assert ours == theirs, (
        f"{saved.name} differs from the Linux program's drawing {bmp.difference(ours, theirs)}")
    assert saved.read_bytes()[:54] == linux.read_bytes()[:54], f"{saved.name}: headers"


def error_box_text(app, others, start):
    """The text of the error box that shows beside the windows others, once it
    begins with start; the box is then closed with Enter."""
    error_box = app.wait_window("Inkfolio", besides=others)
    text = message_in(error_box, start)
    error_box.confirm()
    return text


def russian_locale(folder):
    """The environment of a Russian Windows PC for Wine: its locale compiled into
    folder/locales, which Wine reads through LOCPATH."""
    locales = pathlib.Path(folder) / "locales"
    locales.mkdir()
    run("localedef", "-i", "ru_RU", "-f", "UTF-8", locales / "ru_RU.UTF-8")
    return dict(LOCPATH=str(locales), LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")


def add_default_queue():
    """The queue that tests/print/with-cups.sh makes without --no-queue."""
    folder, page = os.environ["INKFOLIO_CUPS_DIR"], os.environ["INKFOLIO_PRINT_OUT"]
    run("lpadmin", "-p", "inkfolio-test", "-E", "-v", f"file:{page}",
        "-P", os.path.join(folder, "passthrough.ppd"))
    run("lpadmin", "-d", "inkfolio-test")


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
        # A Russian system, as the program's users have it: the system's reasons in the
        # error boxes come in Russian.
        env = {name: value for name, value in os.environ.items() if not name.startswith("LC_")}
        env.update(WINEPREFIX=str(prefix), WINEDEBUG="-all", **russian_locale(folder),
                   WINEDLLOVERRIDES="mshtml=;winemenubuilder.exe=d")
        mail_log = prepare_prefix(env, folder)
        wine(env, installer, "/S")
        profile, = (user for user in (prefix / "drive_c/users").iterdir() if user.name != "Public")
        program = profile / INSTALLED_FOLDER / "inkfolio.exe"
        assert program.is_file(), f"the installer put no inkfolio.exe in {INSTALLED_FOLDER}"
        assert (profile / START_MENU_ENTRY).is_file(), "no entry in the Start menu"
        assert UNINSTALL_KEY in (prefix / "user.reg").read_text(), "not in installed programs"

        picture = pathlib.Path(folder) / "picture.bmp"
        picture.write_bytes(bmp.encode24(PICTURE))
        saves = [pathlib.Path(folder) / f"windows-{i}.bmp" for i in (1, 2)]
        with WindowsApp(windows_path(program), env) as app:
            title = app.wait_window("Inkfolio", timeout=60)
            # Wine frames the window for a Windows caption, the window manager with its
            # own, so the height that centring counts may differ by a few pixels.
            wait_for("the title window centred", lambda: centred(title))
            seen = {"title": shown(app, title)}
            title.click(212, 200)
            editor = app.wait_window("Inkfolio", besides=[title], timeout=20)
            wait_for("the editor maximised", editor.is_maximised)
            assert_one_taskbar_entry(app, "the editor shown")
            editor = use_every_command(app, title, editor, picture, saves, windows_path)
            seen["panel"] = screens.panel(editor)

            # In the root folder, not the test's folder of a random name: tesseract reads
            # a path it has not seen before as it likes.
            missing = windows_path("/missing.bmp")
            choose_from_file_menu(app, editor, OPEN)
            dialog = app.wait_window("Открыть")
            dialog.key("ctrl+a", "BackSpace")
            dialog.type(missing)
            dialog.confirm()
            text = error_box_text(app, [title, editor], "Cannot open file")
            # tesseract reads the quotes and the backslash as it likes.
            assert reads_like(text, "missing.bmp"), f"error box: {text}"
            # Wine's Russian words for ERROR_FILE_NOT_FOUND.
            assert reads_like(text, "Файл не найден"), f"not the system's reason: {text}"

            editor.click(*ABOUT_MENU_AT)
            about = app.wait_window('О программе "Inkfolio"')
            seen["about"] = shown(app, about)
            assert_one_taskbar_entry(app, "the About window shown")
            assert_mail_program_shown(about, mail_log)
            # The editor was closed with Alt+F4 on the way: Enter comes without Alt all the same.
            about.confirm()

            # CUPS has no queue yet, so Wine installed no printer.
            choose_from_file_menu(app, editor, PRINT)
            no_printer = "There is no default printer currently selected"
            error_box_text(app, [title, editor], no_printer)
            assert_fixed_frames(env, {"title window": title, "restored editor": editor})
            choose_from_file_menu(app, editor, EXIT)
            assert app.wait_exit(20) == 0, "Exit did not end the program cleanly"

        linux_saves, linux_seen = linux_drawings(folder, picture)
        for saved, linux in zip(saves, linux_saves):
            assert_same_drawing(saved, linux)
        screens.assert_seen_alike(seen, linux_seen)

        # Wine takes the printers from CUPS as the program starts.
        add_default_queue()
        with WindowsApp(windows_path(program), env) as app:
            title = app.wait_window("Inkfolio", timeout=60)
            title.click(212, 200)
            editor = app.wait_window("Inkfolio", besides=[title], timeout=20)
            draw_on_a_new_drawing(app, editor)
            # Wine's printer driver sends PostScript, which the queue's filters turn into PDF.
            choose_from_file_menu(app, editor, PRINT)
            page = printed_page(os.environ["INKFOLIO_PRINT_OUT"])
            choose_from_file_menu(app, editor, EXIT)
            assert app.wait_exit(20) == 0, "Exit did not end the program cleanly"
        # One drawing pixel a dot of the queue's 600 dots an inch; the second drawing
        # saved has New's size too.
        drawing = bmp.read(saves[1])
        assert page == (1, [(drawing.width, drawing.height, 600, 600)]), f"printed {page}"

        assert_scaled(program, env)

        wine(env, str(program.with_name("uninstall.exe")), "/S")
        left = files_of_the_program(prefix)
        assert not left, f"the uninstaller left {left}"


def set_display_scale(env, dots_an_inch):
    """Wine's display scale, as the Windows display settings set it (120 for 125 %)."""
    wine(env, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
         "REG_DWORD", "/d", str(dots_an_inch), "/f")


def stamp_width(editor, x, y):
    """The width of the dark run on the row through (x, y) of the editor's client area."""
    shown = editor.shown_picture()
    dark = [sum(shown.pixel(column, y)) < 3 * 128 for column in range(shown.width)]
    left = right = x
    while left > 0 and dark[left - 1]:
        left -= 1
    while right < shown.width and dark[right]:
        right += 1
    return right - left


def assert_scaled(program, env):
    """At 150 % the title window, the tool panel's buttons and a brush stamp are half as
    large again, in the screen's pixels, and the drawing area is painted all over."""
    set_display_scale(env, 144)
    with WindowsApp(windows_path(program), env) as app:
        title = app.wait_window("Inkfolio", timeout=60)
        wait_for("the title window at 150 %",
                 lambda: tuple(title.geometry()[2:]) == SCALED_TITLE_CLIENT)
        title.click(318, 300)
        editor = app.wait_window("Inkfolio", besides=[title], timeout=20)
        wait_for("the editor maximised", editor.is_maximised)
        app.settle()
        shown = editor.shown_picture()
        assert screens.drawing_area_blank(shown, 1.5), (
            "at 150 %, the drawing area is not painted all over")
        unlike = screens.unlike_scaled_buttons(shown, 1.5)
        assert not unlike, "at 150 %, the tool panel shows " + "; ".join(unlike)
        x, y = 150, 300  # a stamp's top-left corner, well inside the drawing area
        editor.click(x, y)
        middle = (x + SCALED_STAMP // 2, y + SCALED_STAMP // 2)
        wait_colour(editor, middle, (0, 0, 0))
        width = stamp_width(editor, *middle)
        # The drawing is scaled for the screen: its edge pixels may blend either way.
        assert abs(width - SCALED_STAMP) <= 1, f"a stamp 10 wide is {width} pixels wide at 150 %"
        editor.close(timeout=30)
        title.close(timeout=30)
        assert app.wait_exit(20) == 0, "closing the title window did not end the program"
    set_display_scale(env, 96)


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
