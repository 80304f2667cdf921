"""On a screen too small for the designed editor (a 1024x600 netbook, or 1920x1080 at
QT_SCALE_FACTOR=2, 960x540 of the program's pixels): the maximised editor's panel scrolls, so its
lowest controls can still be clicked, and the restored editor stays within the work area."""

import os

from driver import App, open_editor, run, wait_for

SCALE = float(os.environ.get("QT_SCALE_FACTOR", "1"))
WHEEL_DOWN = 5


def device(*points):
    """Screen pixels of positions in the program's own pixels."""
    return [round(point * SCALE) for point in points]


def work_area():
    answer = run("xprop", "-root", "_NET_WORKAREA").partition("=")[2]
    return tuple(map(int, answer.replace(",", " ").split()[:4]))


with App() as app:
    title, editor = open_editor(app)
    _, _, width, height = editor.geometry()
    right, bottom = width / SCALE, height / SCALE

    # The wheel over the panel scrolls it to its end; the Font button, the lowest right, then
    # shows in full at the bottom: its middle is 60 pixels left of the panel's right edge
    # (beside the scroll bar) and 35 above the client area's bottom.
    editor.click(*device(right - 150, 100), button=WHEEL_DOWN)
    for _ in range(20):
        run("xdotool", "click", WHEEL_DOWN)
    editor.click(*device(right - 60, bottom - 35))
    font_dialog = app.wait_window("Выбор шрифта", besides=[title, editor])
    font_dialog.key("Escape")
    app.wait_gone(font_dialog)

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
    # Its panel still scrolls to the Font button.
    _, _, width, height = editor.geometry()
    right, bottom = width / SCALE, height / SCALE
    editor.click(*device(right - 150, 100), button=WHEEL_DOWN)
    for _ in range(20):
        run("xdotool", "click", WHEEL_DOWN)
    editor.click(*device(right - 60, bottom - 35))
    font_dialog = app.wait_window("Выбор шрифта", besides=[title, editor])
    font_dialog.key("Escape")
    app.wait_gone(font_dialog)
print(f"small screens ({SCALE:g}x): passed")
