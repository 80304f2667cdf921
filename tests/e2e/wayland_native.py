# SPDX-License-Identifier: MIT
"""The program run natively on GNOME's Wayland compositor (QT_QPA_PLATFORM=wayland), where the
compositor places every window and X tools see none, read over AT-SPI: the title window comes
up, a screen reader's Press on its picture opens the editor, and the editor fills the screen,
the compositor's maximised state (the window's own decorations aside). With no platform chosen
and a DISPLAY whose X server does not answer, the program runs natively too."""

import os

import pyatspi

from driver import App, wait_for

os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
SCREEN = (1920, 1080)  # with-display.sh's screen
DECORATIONS = (10, 60)  # at most, the width and height of the decorations Qt draws itself


def accessible_program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    return next((node for node in desktop if node and node.get_process_id() == pid), None)


def shown_window(program, role, name):
    """The program's top-level window of this role and name that is shown now, if any."""
    for window in program:
        if window and (window.getRole(), window.name) == (role, name) and \
                window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def tree(node):
    yield node
    for child in node:
        if child:
            yield from tree(child)


def size(node):
    extents = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return extents.width, extents.height


def fills_the_screen(node):
    width, height = size(node)
    return SCREEN[0] - DECORATIONS[0] <= width <= SCREEN[0] and \
        SCREEN[1] - DECORATIONS[1] <= height <= SCREEN[1]


with App(env=dict(os.environ, QT_QPA_PLATFORM="wayland")) as app:
    program = wait_for("the program on the accessibility bus",
                       lambda: accessible_program(app.process.pid))
    title = wait_for("the title window",
                     lambda: shown_window(program, pyatspi.ROLE_FILLER, "Inkfolio"))
    assert app.shown_windows() == [], "the program runs through the X server, not natively"
    assert size(title) == (424, 399), f"the title window's client area is {size(title)}"

    picture = next(node for node in tree(title) if node.getRole() == pyatspi.ROLE_IMAGE)
    actions = picture.queryAction()
    actions.doAction([actions.getName(i) for i in range(actions.nActions)].index("Press"))
    editor = wait_for("the editor", lambda: shown_window(program, pyatspi.ROLE_FRAME, "Inkfolio"))
    try:
        wait_for("the editor maximised", lambda: fills_the_screen(editor))
    except AssertionError:
        raise AssertionError(f"the editor is {size(editor)} on a screen of {SCREEN}") from None

# A DISPLAY that no X server answers: the program still comes up, on Wayland.
unanswered = {key: value for key, value in os.environ.items() if key != "QT_QPA_PLATFORM"}
unanswered["DISPLAY"] = ":999"
with App(env=unanswered) as app:
    program = wait_for("the program on the accessibility bus",
                       lambda: accessible_program(app.process.pid))
    wait_for("the title window", lambda: shown_window(program, pyatspi.ROLE_FILLER, "Inkfolio"))
    assert app.process.poll() is None, "the program ended"
print("native Wayland: passed")
