# SPDX-License-Identifier: MIT
"""On a screen too small for the designed editor (a 1024x600 netbook, or 1920x1080 at
QT_SCALE_FACTOR=2, 960x540 of the program's pixels): the maximised editor's panel scrolls, so its
lowest controls can still be clicked, and the restored editor stays within the work area. On a
screen that holds the design the same checks hold with nothing to scroll."""

import os

from driver import App, open_editor, run, wait_for

SCALE = float(os.environ.get("QT_SCALE_FACTOR", "1"))
WHEEL_DOWN = 5
MENU_BAR, PANEL_HEIGHT = 23, 566  # the menu bar's height, about; the panel's designed height


def device(*points):
    """Screen pixels of positions in the program's own pixels."""
    return [round(point * SCALE) for point in points]


def work_area():
    answer = run("xprop", "-root", "_NET_WORKAREA").partition("=")[2]
    return tuple(map(int, answer.replace(",", " ").split()[:4]))


def click_font_button(app, title, editor):
    """Scrolls the panel to its end with the wheel over it and clicks the Font button, the
    lowest on the right, which then shows in full at the panel's bottom: its middle is 60
    pixels left of the panel's right edge (beside the scroll bar) and 35 above its bottom.
    The Font dialog must come."""
    _, _, width, height = editor.geometry()
    right, bottom = width / SCALE, min(height / SCALE, MENU_BAR + PANEL_HEIGHT)
    editor.click(*device(right - 150, 100), button=WHEEL_DOWN)
    for _ in range(20):
        run("xdotool", "click", WHEEL_DOWN)
    editor.click(*device(right - 60, bottom - 35))
    font_dialog = app.wait_window("Выбор шрифта", besides=[title, editor])
    font_dialog.key("Escape")
    app.wait_gone(font_dialog)


with App() as app:
    title, editor = open_editor(app)
    click_font_button(app, title, editor)

    run("wmctrl", "-i", "-r", editor.id, "-b", "remove,maximized_vert,maximized_horz")
    ax, ay, aw, ah = work_area()

    def within_work_area():
        x, y, frame_width, frame_height = editor.frame_geometry()
        return (not editor.is_maximised() and ax <= x and ay <= y
                and x + frame_width <= ax + aw and y + frame_height <= ay + ah)

    try:
        wait_for("the restored editor within the work area", within_work_area, timeout=3)
    except AssertionError:
        raise AssertionError(
            f"the restored editor's frame {editor.frame_geometry()} leaves the work area "
            f"{(ax, ay, aw, ah)}") from None
    click_font_button(app, title, editor)  # its panel still scrolls to the Font button
print(f"small screens ({SCALE:g}x): passed")
