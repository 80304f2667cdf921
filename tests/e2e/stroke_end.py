"""Where a stroke ends. A left press on the drawing area is captured: its stroke ends
when the button comes up anywhere, also when the area lost the mouse before that (the
editor closed with Alt+F4, the save dialog opened from the menu by its keys, each while
the button was held, and the button released there). A right press is not captured:
released outside the area, its stroke stays held, and moves with no button held stamp
until a button comes up over the area. The saved drawing holds exactly the stamps that
these rules leave."""

import os
import tempfile

import bmp
from driver import FILE_MENU, SAVE, TOOL_PANEL_WIDTH, App, open_editor, run, save_drawing

STAMP = 10  # the width field's value at start-up
BARE_SPOT = (90, 484)  # on the tool panel, between the memo and the Write button


def move(window, x, y):
    run("xdotool", "mousemove", "--window", window.id, x, y, "sleep", 0.03)


def stroke_start(editor, first, second, button=1):
    """Presses button at first and moves to second with it held, waiting for both stamps."""
    run("xdotool", "mousemove", "--window", editor.id, *first, "sleep", 0.03, "mousedown", button)
    editor.wait_stamp(*first, STAMP)
    move(editor, *second)
    editor.wait_stamp(*second, STAMP)


def moves_without_a_button(editor, points):
    """Moves over the area with no button held; they stamp only while a stroke is held."""
    for point in points:
        move(editor, *point)


with tempfile.TemporaryDirectory() as folder, App() as app:
    title, editor = open_editor(app)
    panel_left = editor.geometry()[2] - TOOL_PANEL_WIDTH
    stamped = []

    # Alt+Ф, С with the button held opens the save dialog, where the button comes up.
    stamped += [(100, 200), (140, 200)]
    stroke_start(editor, *stamped[-2:])
    app.menu(editor, FILE_MENU, SAVE)
    dialog = app.wait_window("Сохранить как")
    x, y, width, height = dialog.geometry()
    run("xdotool", "mousemove", x + width // 2, y + height // 2, "sleep", 0.03, "mouseup", 1)
    dialog.key("Escape")
    app.wait_gone(dialog)
    moves_without_a_button(editor, [(300, 450), (340, 450), (380, 450)])

    # The left button comes up on the tool panel, outside the drawing area.
    stamped += [(100, 300), (140, 300)]
    stroke_start(editor, *stamped[-2:])
    move(editor, panel_left + BARE_SPOT[0], BARE_SPOT[1])
    run("xdotool", "mouseup", 1)
    moves_without_a_button(editor, [(100, 500), (140, 500), (180, 500)])

    # The right button comes up on the tool panel: its stroke stays held, and moves stamp
    # until the left button's click comes up over the area.
    stamped += [(300, 100), (340, 100)]
    stroke_start(editor, *stamped[-2:], button=3)
    move(editor, panel_left + BARE_SPOT[0], BARE_SPOT[1])
    run("xdotool", "mouseup", 3)
    stamped += [(300, 300), (340, 300)]
    for point in stamped[-2:]:
        move(editor, *point)
        editor.wait_stamp(*point, STAMP)
    stamped.append((380, 300))
    editor.click(*stamped[-1])
    editor.wait_stamp(*stamped[-1], STAMP)
    moves_without_a_button(editor, [(300, 600), (340, 600), (380, 600)])

    # Alt+F4 with the button held hides the editor; the button comes up over the desktop.
    # It comes last: in the first moments after the editor has become active, openbox now
    # and then passes Alt+F4 on to it instead of closing it.
    stamped += [(100, 100), (140, 100)]
    stroke_start(editor, *stamped[-2:])
    editor.key("alt+F4")
    app.wait_gone(editor)
    run("xdotool", "mousemove", 5, 5, "sleep", 0.03, "mouseup", 1)
    title.click(212, 200)
    editor = app.wait_window("Inkfolio", besides=[title])
    moves_without_a_button(editor, [(100, 400), (140, 400), (180, 400)])

    save_drawing(app, editor, os.path.join(folder, "strokes.bmp"))
    drawing = bmp.read(os.path.join(folder, "strokes.bmp"))
    menu_bar = editor.geometry()[3] - drawing.height
    expected = sorted(
        (x, y - menu_bar, x + STAMP - 1, y - menu_bar + STAMP - 1) for x, y in stamped
    )
    found = sorted(box for box, _ in bmp.blobs(drawing))
    assert found == expected, (
        f"stamps where none belong: {sorted(set(found) - set(expected))}; "
        f"missing: {sorted(set(expected) - set(found))}"
    )
print("stroke_end: passed")
