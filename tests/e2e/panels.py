# SPDX-License-Identifier: MIT
"""The program's entries on a desktop's own panel (with-display.sh --desktop NAME and the panel
that the table below starts beside it), counted as the panel itself shows them: one entry,
captioned with the program's title, with the title window alone, with the editor shown, with
the About window over it, with the editor minimised, which a click on that entry brings back,
and with the editor closed again. Every count is printed, so that one run gives the desktop's
row."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager

import pyatspi

from driver import App, open_editor, run, wait_for

TITLE = "Inkfolio"
ABOUT_TITLE = 'О программе "Inkfolio"'
SCREEN = (1920, 1080)  # with-display.sh's screen
DESKTOP = os.environ.get("INKFOLIO_DESKTOP", "openbox")
OCR_SCALE = 4  # tesseract reads the task bar's small captions once enlarged


def work_area():
    answer = run("xprop", "-root", "_NET_WORKAREA").partition("=")[2]
    return tuple(map(int, answer.replace(",", " ").split()[:4])) if answer else None


def panel_placed():
    """Whether a panel has taken its strip of the screen off the work area."""
    area = work_area()
    return area is not None and area[2:] != SCREEN


def click(point):
    x, y = point
    run("xdotool", "mousemove", x, y, "sleep", 0.1, "click", 1)


class IcewmTaskBar:
    """icewm's own task bar, read off the screen: it answers no questions about its
    buttons, so its picture is read (tesseract), one caption per button."""

    @contextmanager
    def running(self):
        yield  # with-display.sh has started icewm and waited for its task bar

    def entries(self):
        """(caption, point to click) of each task button that reads the program's title."""
        _, ay, _, ah = work_area()
        top = ay + ah  # the task bar lies below the work area
        with tempfile.TemporaryDirectory() as folder:
            screen, picture = os.path.join(folder, "screen.png"), os.path.join(folder, "bar.png")
            run("import", "-window", "root", screen)
            run("convert", screen, "-crop", f"{SCREEN[0]}x{SCREEN[1] - top}+0+{top}", "+repage",
                "-colorspace", "gray", "-resize", f"{OCR_SCALE * 100}%", "-threshold", "60%",
                picture)
            words = run("tesseract", picture, "-", "--psm", "6", "-l", "eng", "tsv")
        found = []
        for line in words.splitlines()[1:]:
            fields = line.split("\t")
            if len(fields) == 12 and "nkfolio" in fields[11]:
                left, word_top, width, height = (int(field) / OCR_SCALE for field in fields[6:10])
                # The button's icon in front of its caption may be read as a letter.
                caption = re.sub(r"^.*nkfolio", TITLE, fields[11])
                found.append((caption, (int(left + width / 2), int(top + word_top + height / 2))))
        return found


class AccessiblePanel:
    """A panel whose buttons are read over AT-SPI, the program named, started in a home
    of its own so that it meets the desktop as a new user does."""

    def __init__(self, command, button_role, environment=None, before=None, after=None):
        """Reads the buttons of role button_role (AT-SPI's name); before and after, if given,
        set the panel up before it starts and once it is up."""
        self.command, self.button_role, self.environment = command, button_role, environment or {}
        self.before, self.after, self.process = before, after, None

    @contextmanager
    def running(self):
        if not shutil.which(self.command[0]):
            print(f"skipped: {self.command[0]} is not installed")
            sys.exit(77)
        with tempfile.TemporaryDirectory() as home:
            environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config",
                               XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                               **self.environment)
            # The services that the session bus starts for the panel need the display too;
            # with-display.sh started the bus before the X server.
            run("dbus-update-activation-environment", "DISPLAY")
            if self.before:
                self.before()
            self.process = subprocess.Popen(self.command, env=environment,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for(f"{self.command[0]} placed", panel_placed, timeout=40)
                wait_for(f"{self.command[0]} on the accessibility bus", self.application,
                         timeout=20)
                if self.after:
                    self.after()
                yield
            finally:
                self.process.terminate()
                try:
                    self.process.wait(5)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        return next((node for node in desktop
                     if node and node.get_process_id() == self.process.pid), None)

    def entries(self):
        def tree(node):
            yield node
            for child in node:
                if child:
                    yield from tree(child)

        found = []
        for node in tree(self.application()):
            if (node.getRoleName() == self.button_role and TITLE in node.name
                    and node.getState().contains(pyatspi.STATE_SHOWING)):
                x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                found.append((node.name, (x + width // 2, y + height // 2)))
        return found


def xfce_panel_configuration():
    """One panel of window buttons, each window on its own: Xfce's default groups a
    program's windows under one button, which would hide how many the panel lists."""
    for path, kind, value, *array in (
            ("/configver", "int", "2"), ("/panels", "int", "1", "-a"),
            ("/panels/panel-1/position", "string", "p=6;x=0;y=0"),
            ("/panels/panel-1/length", "uint", "100"), ("/panels/panel-1/size", "uint", "30"),
            ("/panels/panel-1/plugin-ids", "int", "1", "-a"),
            ("/plugins/plugin-1", "string", "tasklist"),
            ("/plugins/plugin-1/grouping", "uint", "0")):
        run("xfconf-query", "-c", "xfce4-panel", "-p", path, "-n", *array, "-t", kind,
            "-s", value)


def plasma_ungrouped():
    """Plasma's task manager groups a program's windows under one icon by default; this
    lists each window on its own, through Plasma's own scripting over D-Bus, once the panel
    has its task manager."""
    script = ("panels().forEach(function (panel) {"
              " panel.widgets('org.kde.plasma.icontasks').forEach(function (tasks) {"
              " tasks.currentConfigGroup = ['General']; tasks.writeConfig('groupingStrategy', 0);"
              " print('ungrouped'); }); });")

    def ungrouped():
        try:
            return "ungrouped" in run(
                "gdbus", "call", "--session", "--dest", "org.kde.plasmashell", "--object-path",
                "/PlasmaShell", "--method", "org.kde.PlasmaShell.evaluateScript", script)
        except subprocess.CalledProcessError:
            return False  # not on the bus yet

    wait_for("Plasma's task manager ungrouped", ungrouped, timeout=20)


# Each desktop's panel and how its buttons are read, and whether its window manager minimises
# a modal window: xfwm4 gives no modal or transient window that function, so there the editor
# stays shown, whether its own button or its panel entry asks.
PANELS = {
    "icewm": (IcewmTaskBar, True),
    "xfwm4": (lambda: AccessiblePanel(["xfce4-panel"], "toggle button",
                                      before=xfce_panel_configuration), False),
    "kwin": (lambda: AccessiblePanel(["plasmashell", "--no-respawn"], "push button",
                                     environment={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"},
                                     after=plasma_ungrouped), True),
}

failures, figures = [], {}


def settled_entries(taskbar, quiet=1.0, timeout=10):
    """The panel's entries once they have stayed the same for quiet seconds: a panel adds and
    drops buttons a moment after the windows change."""
    last, since = taskbar.entries(), time.monotonic()

    def quiet_now():
        nonlocal last, since
        now = taskbar.entries()
        if [caption for caption, _ in now] != [caption for caption, _ in last]:
            last, since = now, time.monotonic()
        return time.monotonic() - since >= quiet

    try:
        wait_for("the panel settled", quiet_now, timeout)
    except AssertionError:
        pass  # still changing: its last look is counted
    return last


def window_title(caption):
    """The window's title in a panel's caption: KWin numbers windows of equal titles, as the
    title window and the editor are, for every program alike ("Inkfolio <2>", between
    left-to-right marks)."""
    return re.sub(r"\u200e?( <\d+>)?\u200e?$", "", caption)


def check_one_entry(state, taskbar):
    entries = settled_entries(taskbar)
    captions = [caption for caption, _ in entries]
    figures[state] = captions
    if list(map(window_title, captions)) != [TITLE]:
        failures.append(f"{state}: {captions}")
    return entries


if DESKTOP not in PANELS:
    sys.exit(f"no panel for the desktop {DESKTOP}")
make_panel, minimises_modal = PANELS[DESKTOP]
taskbar = make_panel()
with taskbar.running(), App() as app:
    app.wait_window(TITLE)
    check_one_entry("title window", taskbar)
    title, editor = open_editor(app)
    check_one_entry("editor", taskbar)
    editor.press(110, 8)  # the menu item "&О программе" acts on the press
    about = app.wait_window(ABOUT_TITLE)
    editor.release()
    check_one_entry("About window", taskbar)
    about.key("Return")
    app.wait_gone(about)
    editor.minimise()
    if not minimises_modal:
        app.settle()
        refused = "HIDDEN" not in editor.states()
        figures["minimising refused"] = refused
        if not refused:
            failures.append("the editor was minimised: the table's row is out of date")
        check_one_entry("editor after the refused minimising", taskbar)
    else:
        wait_for("the editor minimised", lambda: "HIDDEN" in editor.states())
        entries = check_one_entry("editor minimised", taskbar)
        if entries:
            click(entries[0][1])
            try:
                wait_for("the editor back", lambda: "HIDDEN" not in editor.states(), timeout=5)
                figures["editor back from the entry"] = True
            except AssertionError:
                figures["editor back from the entry"] = False
                failures.append("the minimised editor did not come back from its entry")
    # Closed as its title bar's close button does (KWin here has no key bindings: its
    # shortcut service started without a display), the editor hands the entry back.
    run("wmctrl", "-i", "-c", editor.id)
    app.wait_gone(editor)
    check_one_entry("editor closed", taskbar)

print(f"{DESKTOP}: " + "; ".join(f"{name} {figure}" for name, figure in figures.items()))
if failures:
    sys.exit(f"{DESKTOP}: " + "; ".join(failures))
print(f"panels on {DESKTOP}: passed")
