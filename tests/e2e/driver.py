# SPDX-License-Identifier: MIT
"""Drives the real program on the X display that with-display.sh provides, through
xdotool, as a user would. Positions are relative to a window's client area.

xdotool can name a window that is gone a moment later, so every window found is
checked again before it is used, and every wait has a time limit."""

import os
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

import bmp

# Qt merges pointer moves that come back to back; a pause keeps each one reported.
PAUSE = 0.03


def run(*args):
    return subprocess.run(
        [str(arg) for arg in args], check=True, capture_output=True, text=True
    ).stdout


def wait_for(what, condition, timeout=10):
    """condition's first true answer, asked every 50 ms for up to timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {timeout} s")
        time.sleep(0.05)


def until_done(what, action, done, timeout=20, patience=2):
    """Does action, and again as a user would while done stays false, for up to
    timeout seconds; done's first true answer. Input that comes while Wine or the
    window manager is still activating a window may reach none, and nothing shows
    that it was lost. The user waits twice as long after each try, so that a slow
    answer is not taken for a lost one: only for actions that do no harm twice."""
    deadline = time.monotonic() + timeout
    tries = 0
    while True:
        tries += 1
        try:
            action()
        except AssertionError:
            pass  # its window not ready, or gone since: done tells which
        left = deadline - time.monotonic()
        try:
            return wait_for(what, done, timeout=max(0, min(patience, left)))
        except AssertionError:
            if left <= patience:
                raise AssertionError(f"{what}: not within {timeout} s, tried {tries} times")
        patience *= 2


def active_window():
    try:
        return int(run("xdotool", "getactivewindow"))
    except subprocess.CalledProcessError:
        return None


@dataclass(frozen=True)
class Window:
    id: int

    def __str__(self):
        return f"window {self.id:#x}"

    def _info(self):
        try:
            return run("xwininfo", "-id", self.id)
        except subprocess.CalledProcessError:
            return ""  # gone

    def is_shown(self):
        return "Map State: IsViewable" in self._info()

    def title(self):
        try:
            return run("xdotool", "getwindowname", self.id).rstrip("\n")
        except subprocess.CalledProcessError:
            return ""  # gone

    def geometry(self):
        """(x, y, width, height) of the client area on the screen."""
        fields = dict(
            line.strip().split(": ", 1) for line in self._info().splitlines() if ": " in line
        )
        keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        return tuple(int(fields[key]) for key in keys)

    def property(self, name):
        """The values of an X property of the window, as xprop writes them ([] if unset)."""
        answer = run("xprop", "-id", self.id, name)
        return answer.partition("=")[2].replace(",", " ").split()

    def states(self):
        """The window manager's _NET_WM_STATE atoms, without their common prefix."""
        return {name.removeprefix("_NET_WM_STATE_") for name in self.property("_NET_WM_STATE")}

    def frame_geometry(self):
        """(x, y, width, height) of the whole window, the window manager's frame included."""
        left, right, top, bottom = map(int, self.property("_NET_FRAME_EXTENTS"))
        x, y, width, height = self.geometry()
        return x - left, y - top, width + left + right, height + top + bottom

    def minimise(self):
        """Asks the window manager to minimise the window, as its minimise button does."""
        run("xdotool", "windowminimize", self.id)

    def is_maximised(self):
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.states()

    def wait_active(self, quiet=0.3):
        """Waits until the window has been the active one for quiet seconds: a window
        manager and Wine may hand the focus back and forth for a moment after a window
        shows or another closes, and input that comes meanwhile may reach no window."""
        since = None

        def settled():
            nonlocal since
            if active_window() != self.id:
                assert self.is_shown(), f"{self} gone before it was active"
                since = None
                return False
            since = since or time.monotonic()
            return time.monotonic() - since >= quiet

        wait_for(f"{self} active", settled)

    def click(self, x, y, button=1):
        run("xdotool", "mousemove", "--window", self.id, x, y, "sleep", PAUSE, "click", button)

    def press(self, x, y):
        run("xdotool", "mousemove", "--window", self.id, x, y, "sleep", PAUSE, "mousedown", 1)

    def release(self):
        run("xdotool", "mouseup", 1)

    def drag(self, points, stamp=10):
        """Presses the left button at the first point, moves through the others and
        releases it at the last. After each point it waits until the black stamp of
        width STAMP that the point leaves shows on the screen, as a user watches the
        stroke: a program slowed down by a busy machine still gets each position."""
        (x, y), *rest = points
        run("xdotool", "mousemove", "--window", self.id, x, y, "sleep", PAUSE, "mousedown", 1)
        self.wait_stamp(x, y, stamp)
        for x, y in rest:
            run("xdotool", "mousemove", "--window", self.id, x, y)
            self.wait_stamp(x, y, stamp)
        run("xdotool", "mouseup", 1)

    def sweep(self, points, stamp):
        """Presses the left button at the first point and waits for its stamp of width
        stamp, then moves through the others back to back, as fast as the X server takes
        them, and releases it at the last. (xdotool moves the pointer at once but queues
        a press, so moves sent right behind a press could overtake it.)"""
        (x, y), *rest = points
        run("xdotool", "mousemove", "--window", self.id, x, y, "sleep", PAUSE, "mousedown", 1)
        self.wait_stamp(x, y, stamp)
        moves = [arg for x, y in rest for arg in ("mousemove", "--window", self.id, x, y)]
        run("xdotool", *moves, "mouseup", 1)

    def wait_stamp(self, x, y, stamp):
        """Waits until the middle of a stamp whose box starts at (x, y) shows black."""
        middle = (x + stamp // 2, y + stamp // 2)
        wait_for(f"a stamp at {(x, y)}", lambda: self.pixel(*middle) == (0, 0, 0))

    def pixel(self, x, y):
        """The colour (red, green, blue) that the screen shows at (x, y) of the client area."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "pixel.ppm")
            run("import", "-window", self.id, "-crop", f"1x1+{x}+{y}", "-depth", 8, path)
            return bmp.read_ppm(path).pixel(0, 0)

    def key(self, *keys):
        """Types keys (xdotool's names) into this window once it is active."""
        self.wait_active()
        run("xdotool", "key", "--delay", 20, *keys)

    def type(self, text):
        self.wait_active()
        run("xdotool", "type", "--delay", 5, text)

    def close(self, timeout=20):
        """Closes the window as a user does with Alt+F4 (the window manager asks it
        to close) and waits until it is gone. On a busy machine the key can reach
        the window before the window manager listens for it, so a window still
        shown gets the key again."""
        until_done(f"{self} closed by Alt+F4", lambda: self.key("alt+F4"),
                   lambda: not self.is_shown(), timeout)

    def confirm(self, timeout=20):
        """Presses Enter in the window until it has gone."""
        until_done(f"{self} closed by Enter", lambda: self.key("Return"),
                   lambda: not self.is_shown(), timeout)

    def screenshot(self, path):
        run("import", "-window", self.id, path)

    def text(self, words="eng"):
        """The window's text as tesseract reads it, with the words of the given languages,
        from its picture three times the size, where full stops and thin strokes show: X has
        no other way to tell it."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "window.png")
            run("import", "-window", self.id, "-resize", "300%", path)
            return " ".join(run("tesseract", "-l", words, path, "-").split())

    def shown_picture(self):
        """The client area as the screen shows it."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "window.ppm")
            run("import", "-window", self.id, "-depth", 8, path)
            return bmp.read_ppm(path)


def save_screen():
    """Saves what the whole screen shows, as a check fails, into the folder
    INKFOLIO_SCREENSHOTS (by default the current one), and prints its path: a
    failure on a busy machine is only understood from what the screen showed."""
    folder = os.environ.get("INKFOLIO_SCREENSHOTS", os.getcwd())
    name = f"{os.path.basename(sys.argv[0]).removesuffix('.py')}-{time.time():.0f}.png"
    path = os.path.join(folder, name)
    try:
        os.makedirs(folder, exist_ok=True)
        run("import", "-window", "root", path)
        print(f"the screen as the check failed: {path}", file=sys.stderr)
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"no screenshot of the failure: {error}", file=sys.stderr)


def bind_keys(keysyms):
    """Binds each keysym to a spare key of the keyboard map, unless it has a key.
    xdotool would bind a missing keysym just for the time of its press, and the
    program, reading the press a moment later, may find the binding gone."""
    lines = [line.split() for line in run("xmodmap", "-pke").splitlines()]
    bound = {keysym for line in lines for keysym in line[3:]}
    spare = [line[1] for line in lines if len(line) == 3 and int(line[1]) > 8]
    missing = [keysym for keysym in keysyms if keysym not in bound]
    assert len(spare) >= len(missing), "too few spare keys for the menus' access keys"
    for keycode, keysym in zip(spare, missing):
        run("xmodmap", "-e", f"keycode {keycode} = {keysym}")


class App:
    """A program (by default the one under test, INKFOLIO_BIN), started in folder
    cwd with environment env (by default this one's) and its standard error going
    to stderr (by default this one's), and its windows. Used in a with block, which
    ends the program should a check fail."""

    window = Window  # the class of the windows it finds

    def __init__(self, cwd=None, program=None, env=None, stderr=None):
        bind_keys([FILE_MENU, OPEN, SAVE, PRINT, EXIT])
        program = program or os.environ["INKFOLIO_BIN"]
        self.process = subprocess.Popen([program], cwd=cwd, env=env, stderr=stderr)

    def __enter__(self):
        return self

    def __exit__(self, failure, *details):
        if failure is not None:
            save_screen()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def shown_windows(self):
        try:
            found = run("xdotool", "search", "--onlyvisible", "--pid", self.process.pid)
        except subprocess.CalledProcessError:
            return []  # xdotool ends with status 1 when it finds none
        return [window for window in map(self.window, map(int, found.split())) if window.is_shown()]

    def _titled(self, title, besides):
        for window in self.shown_windows():
            if window.id not in besides and window.title() == title:
                return window
        return None

    def wait_window(self, title, besides=(), timeout=10):
        """A shown window titled title, other than the windows in besides."""
        ids = {window.id for window in besides}
        return wait_for(f'a window titled "{title}"', lambda: self._titled(title, ids), timeout)

    def wait_gone(self, window, timeout=10):
        wait_for(f"{window} hidden", lambda: not window.is_shown(), timeout)

    def wait_exit(self, timeout=10):
        """The program's exit status, once it has ended."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program still runs after {timeout} s") from None

    def menu(self, window, menu_key, item_key):
        """Opens a menu of window's menu bar by its access key and chooses an item
        by its own; the items' keys only work once the menu has popped up."""
        before = {shown.id for shown in self.shown_windows()}
        window.key(f"alt+{menu_key}")
        popped_up = lambda: {shown.id for shown in self.shown_windows()} - before
        wait_for("the menu popped up", popped_up)
        run("xdotool", "key", item_key)

    def settle(self, quiet=0.3, timeout=5):
        """Waits until the program's shown windows have stayed the same for quiet
        seconds, as a user looks before going on: the file name field's completion
        list, for one, pops up a moment after the typing."""
        last, since = None, time.monotonic()

        def quiet_now():
            nonlocal last, since
            shown = self.shown_windows()
            if shown != last:
                last, since = shown, time.monotonic()
            return time.monotonic() - since >= quiet

        wait_for("the windows settled", quiet_now, timeout)

    def enter_file_name(self, dialog, name):
        """Replaces the file name in the file dialog window by name, Enter not yet pressed."""
        dialog.key("ctrl+a", "BackSpace")
        dialog.type(name)
        self.settle()

    def choose_file(self, dialog_title, name=None):
        """In the file dialog titled dialog_title, replaces the file name by name
        (unless None) and confirms with Enter. Nothing the dialog showed may stay on
        screen after it (a completion list left there would take the next click)."""
        dialog = self.wait_window(dialog_title)
        before = set(self.shown_windows()) - {dialog}
        if name is not None:
            self.enter_file_name(dialog, name)
        dialog.confirm()
        self.settle()
        left = set(self.shown_windows()) - before
        assert not left, f"{', '.join(map(str, left))} stayed after the file dialog had gone"


# The editor's File menu, "&Файл", and its items.
FILE_MENU = "Cyrillic_ef"
OPEN, SAVE, PRINT, EXIT = "Cyrillic_o", "Cyrillic_es", "Cyrillic_pe", "Cyrillic_ve"
TOOL_PANEL_WIDTH = 185


def open_editor(app):
    """Clicks the title window's picture; returns the title and editor windows once
    the editor is shown maximised."""
    title = app.wait_window("Inkfolio")
    title.click(212, 200)
    editor = app.wait_window("Inkfolio", besides=[title])
    wait_for("the editor maximised", editor.is_maximised)
    return title, editor


def save_drawing(app, editor, path):
    """Saves the drawing through the File menu as path."""
    app.menu(editor, FILE_MENU, SAVE)
    app.choose_file("Сохранить как", path)
    wait_for(f"{path} written", lambda: os.path.exists(path))


def print_drawing(app, editor):
    app.menu(editor, FILE_MENU, PRINT)
