# SPDX-License-Identifier: MIT
"""The windows' places and states as a new user of a desktop meets them, the same figures on
every desktop (with-display.sh --desktop NAME): the title window's frame centred on the work
area; the editor maximised to the work area at its first showing, staying so or going to its
designed place after the window manager's Alt+right-button resize (from the middle with the
window manager kept short of time, as on a busy machine) or a size request, then,
once restored, at its designed size with its frame's corner at the designed place, never
maximised (in either direction or both) or resized again; the About window centred at its
first showing and where the user left it at the next; a click on the blocked editor leaving
the keyboard with the About window, so that Enter still closes it; a minimised About window
coming straight back. Every figure is checked and printed,
so that one run gives the whole row of the desktop's table."""

import contextlib
import os
import signal
import sys
import threading
import time

from driver import App, Window, active_window, run, wait_for

SCREEN = (0, 0, 1920, 1080)  # with-display.sh's screen
EDITOR_CORNER = (224, 111)
EDITOR_CLIENT_WIDTH, DRAWING_HEIGHT = 801, 566
ABOUT_TITLE = 'О программе "Inkfolio"'
ACTIONS = {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "FULLSCREEN"}
LARGE_STATES = {"FULLSCREEN", "MAXIMIZED_VERT", "MAXIMIZED_HORZ"}
MIDDLE, NEAR_CORNER = (900, 500), (1500, 900)  # where Alt+right-button drags start
MOVED_BY = (-150, 90)  # where the user drags the About window before closing it
DESKTOP = os.environ.get("INKFOLIO_DESKTOP", "openbox")

failures = []
figures = {}


def check(name, figure, good):
    figures[name] = figure
    if not good:
        failures.append(f"{name}: {figure}")


def settled(what, read, good, timeout=3):
    """read()'s answer once good(answer) holds, or its last answer after timeout seconds:
    the window manager frames and places a window a moment after it is shown."""
    try:
        return wait_for(what, lambda: (lambda answer: good(answer) and [answer])(read()),
                        timeout)[0]
    except AssertionError:
        return read()


def work_area():
    """The work area the window manager announces, the whole screen where it announces none
    (KWin without Plasma's panel)."""
    answer = run("xprop", "-root", "_NET_WORKAREA").partition("=")[2]
    return tuple(map(int, answer.replace(",", " ").split()[:4])) if answer else SCREEN


def centre_offset(frame, area):
    x, y, width, height = frame
    ax, ay, aw, ah = area
    return (x + width / 2 - (ax + aw / 2), y + height / 2 - (ay + ah / 2))


def centred(frame, area):
    dx, dy = centre_offset(frame, area)
    return abs(dx) <= 1 and abs(dy) <= 1


def covers(frame, area):
    """Whether a frame covers the area, borders that a window manager puts beyond the area's
    edges (icewm) aside."""
    x, y, width, height = frame
    ax, ay, aw, ah = area
    return (ax - 4 <= x <= ax and ay - 4 <= y <= ay and ax + aw <= x + width <= ax + aw + 4
            and ay + ah <= y + height <= ay + ah + 4)


def set_maximised(window, maximised):
    """Asks the window manager to maximise or restore the window, as its title bar's
    button or window menu does."""
    verb = "add" if maximised else "remove"
    run("wmctrl", "-i", "-r", window.id, "-b", f"{verb},maximized_vert,maximized_horz")


def move(window, by):
    """Drags the window by its title bar, as a user moves it. Under Xwayland the compositor
    takes no pointer from xdotool, so there the window manager is asked to move it, as its
    keyboard move does."""
    fx, fy, fw, _ = window.frame_geometry()
    _, cy, _, _ = window.geometry()
    x, y = fx + fw // 2, (fy + cy) // 2
    dx, dy = by
    run("xdotool", "mousemove", x, y, "sleep", 0.1, "mousedown", 1, "sleep", 0.1,
        "mousemove", x + dx // 2, y + dy // 2, "sleep", 0.1, "mousemove", x + dx, y + dy,
        "sleep", 0.1, "mouseup", 1)
    if window.frame_geometry()[:2] == (fx, fy) and "WAYLAND_DISPLAY" in os.environ:
        run("wmctrl", "-i", "-r", window.id, "-e", f"0,{fx + dx},{fy + dy},-1,-1")


def open_about(app, editor):
    editor.press(110, 8)  # the menu item "&О программе" acts on the press
    about = app.wait_window(ABOUT_TITLE)
    editor.release()
    return about


def corner_and_client(window):
    return window.frame_geometry()[:2], window.geometry()[2:]


def designed(place):
    """Whether a (frame corner, client size) is the restored editor's: the designed corner and
    client width, and a menu bar above the drawing area's designed height."""
    corner, (width, height) = place
    return corner == EDITOR_CORNER and width == EDITOR_CLIENT_WIDTH and 10 <= height - DRAWING_HEIGHT <= 40


def fixed_size(window):
    """The minimum and maximum client sizes the window asks the window manager for."""
    hints = run("xprop", "-id", window.id, "WM_NORMAL_HINTS")

    def size(kind):
        for line in hints.splitlines():
            if f"program specified {kind} size:" in line:
                width, _, height = line.split(":")[1].split()
                return int(width), int(height)
        return None

    return size("minimum"), size("maximum")


def drag_with_alt_right(start):
    """Drags the pointer up and left from start with Alt and the right button held, the window
    managers' resize binding: they resize from the corner nearest to start."""
    x, y = start
    steps = [arg for step in range(1, 11)
             for arg in ("sleep", 0.05, "mousemove", x - 30 * step, y - 20 * step)]
    run("xdotool", "mousemove", x, y, "keydown", "alt", "sleep", 0.1, "mousedown", 3, *steps,
        "sleep", 0.1, "mouseup", 3, "keyup", "alt")


def check_maximised_or_designed(name, editor, area):
    """The editor stays maximised over the area, or is restored to its designed place."""
    good = lambda place: ((editor.is_maximised() and covers(editor.frame_geometry(), area))
                          or designed(place))
    place = settled(f"{name}: maximised or at the designed place",
                    lambda: corner_and_client(editor), good)
    check(name, (place, sorted(editor.states() & LARGE_STATES)), good(place))


def window_manager_pid():
    """The window manager's process, where it names it (_NET_WM_PID of its check window)."""
    check_window = run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").partition("#")[2]
    pid = Window(int(check_window, 16)).property("_NET_WM_PID") if check_window else []
    return int(pid[0]) if pid else None


@contextlib.contextmanager
def window_manager_slowed():
    """Keeps the window manager short of time, as a busy machine does: stopped for three
    quarters of every 80 ms, where it names its process."""
    pid = window_manager_pid()
    done = threading.Event()

    def throttle():
        while pid and not done.is_set():
            os.kill(pid, signal.SIGSTOP)
            time.sleep(0.06)
            os.kill(pid, signal.SIGCONT)
            time.sleep(0.02)

    thread = threading.Thread(target=throttle)
    thread.start()
    try:
        yield
    finally:
        done.set()
        thread.join()


def allowed_actions(window):
    return {action.removeprefix("_NET_WM_ACTION_")
            for action in window.property("_NET_WM_ALLOWED_ACTIONS")}


with App() as app:
    area = work_area()
    figures["work area"] = area
    title = app.wait_window("Inkfolio")
    frame = settled("the title window centred", title.frame_geometry, lambda f: centred(f, area))
    check("title frame centre offset", centre_offset(frame, area), centred(frame, area))

    title.click(212, 200)
    editor = app.wait_window("Inkfolio", besides=[title])
    maximised = settled("the editor maximised", editor.is_maximised, bool, timeout=5)
    frame = settled("the editor filling the work area", editor.frame_geometry,
                    lambda f: covers(f, area))
    check("editor maximised", maximised, maximised)
    check("maximised editor client", editor.geometry()[2:], covers(frame, area))
    figures["maximised editor's allowed actions"] = sorted(allowed_actions(editor) & ACTIONS)

    with window_manager_slowed():
        drag_with_alt_right(MIDDLE)
        app.settle()
    check_maximised_or_designed("maximised editor after an Alt+right-button drag from the middle",
                                editor, area)

    about = open_about(app, editor)
    frame = settled("the About window centred", about.frame_geometry, lambda f: centred(f, area))
    check("About first frame centre offset", centre_offset(frame, area), centred(frame, area))

    # A click on the blocked editor leaves the keyboard with the About window.
    editor.click(300, 300)
    app.settle()
    # KWin keeps the clicked editor active in its own eyes, though the keys still reach the
    # About window: a figure, not a failure.
    figures["About active after a click on the editor"] = active_window() == about.id
    run("xdotool", "key", "Return")
    closed = settled("the About window closed by Enter", lambda: not about.is_shown(), bool)
    check("Enter closes About after a click on the editor", closed, closed)
    if not closed:
        about.key("Return")
        app.wait_gone(about)

    # A minimised modal window comes straight back, and the user can still close it.
    about = open_about(app, editor)
    about.minimise()
    app.settle()
    back = settled("the About window back", lambda: about.is_shown() and
                   "HIDDEN" not in about.states(), bool)
    check("minimised About comes back", back, back)

    # Moved by the user, it comes back where it was left.
    start = about.frame_geometry()
    move(about, MOVED_BY)
    left_at = settled("the About window moved", about.frame_geometry, lambda f: f != start)
    about.key("Return")
    app.wait_gone(about)
    about = open_about(app, editor)
    again = settled("the About window where it was left", about.frame_geometry,
                    lambda f: f[:2] == left_at[:2])
    check("About moved to, shown again at", (left_at[:2], again[:2]),
          left_at != start and again[:2] == left_at[:2])
    about.key("Return")
    app.wait_gone(about)

    set_maximised(editor, False)
    restored = settled("the editor restored", lambda: corner_and_client(editor), designed)
    check("restored editor frame corner, client size", restored, designed(restored))
    figures["restored editor's allowed actions"] = sorted(allowed_actions(editor) & ACTIONS)
    hints = fixed_size(editor)
    check("restored editor's fixed size (minimum, maximum)", hints,
          hints[0] == hints[1] == editor.geometry()[2:])

    # Once restored, it stays so: a window manager's maximising or full screen is undone.
    for state in ("maximized_vert,maximized_horz", "maximized_vert", "maximized_horz",
                  "fullscreen"):
        run("wmctrl", "-i", "-r", editor.id, "-b", f"add,{state}")
        app.settle()
        unchanged = lambda place: designed(place) and not LARGE_STATES & editor.states()
        place = settled("the editor back at its designed place", lambda: corner_and_client(editor),
                        unchanged)
        check(f"restored editor after a {state} request", (place, sorted(editor.states())),
              unchanged(place))

# Each of these meets a maximised editor, the program's first showing of it.
for name, act in (
        ("an Alt+right-button drag from near its bottom right corner",
         lambda editor: drag_with_alt_right(NEAR_CORNER)),
        ("a size request", lambda editor: run("wmctrl", "-i", "-r", editor.id, "-e",
                                              "0,-1,-1,900,700"))):
    with App() as app:
        title = app.wait_window("Inkfolio")
        title.click(212, 200)
        editor = app.wait_window("Inkfolio", besides=[title])
        settled("the editor maximised", lambda: editor.is_maximised() and
                covers(editor.frame_geometry(), area), bool, timeout=5)
        act(editor)
        app.settle()
        check_maximised_or_designed(f"maximised editor after {name}", editor, area)

print(f"{DESKTOP}: " + "; ".join(f"{name} {figure}" for name, figure in figures.items()))
if failures:
    sys.exit(f"{DESKTOP}: " + "; ".join(failures))
print(f"placement on {DESKTOP}: passed")
