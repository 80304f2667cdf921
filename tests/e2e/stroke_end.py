# SPDX-License-Identifier: MIT
"""Where a stroke ends. A left press on the drawing area is captured: its stroke ends
when the button comes up anywhere, also when the area lost the mouse before that (the
editor closed with Alt+F4, the save dialog opened from the menu by its keys, each while
the button was held, and the button released there). A right press is not captured:
released outside the area, its stroke stays held, and moves with no button held stamp
until a button comes up over the area. Nor does a right stroke go on where the pointer is
not really over the area, though the X server keeps sending the held button's moves to the
editor: over another program's window lying above the area, or over the title window once
the editor has been closed with Alt+F4; a release there leaves the stroke held. The saved
drawing holds exactly the stamps that these rules leave."""

import os
import subprocess
import tempfile

import bmp
from driver import (FILE_MENU, SAVE, TOOL_PANEL_WIDTH, App, Window, open_editor, run,
                    save_drawing, wait_for)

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


def stamps_while_held(editor, points):
    """Moves over the area with no button held while a stroke is held: each one stamps."""
    for point in points:
        move(editor, *point)
        editor.wait_stamp(*point, STAMP)


def moves_across(window, button):
    """Moves through the middle of window's client area and releases button there."""
    x, y, width, height = window.geometry()
    for dx in (-60, -20, 20, 60):
        run("xdotool", "mousemove", x + width // 2 + dx, y + height // 2, "sleep", 0.03)
    run("xdotool", "mouseup", button)


def another_window(geometry):
    """Another program's window at geometry (WIDTHxHEIGHT+X+Y), and the program."""
    name = "over-the-drawing"  # xmessage names no process id that xdotool could look for
    process = subprocess.Popen(["xmessage", "-title", name, "-geometry", geometry, name])

    def shown():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                               capture_output=True, text=True).stdout.split()
        return [Window(int(id)) for id in found if Window(int(id)).is_shown()]

    return process, wait_for("the other program's window", shown)[0]


def raise_above(window, below):
    """Raises window over below, as its program or the user may while a stroke is held (a
    press on a window raises it in most window managers)."""
    run("xdotool", "windowraise", window.id)

    def stacking():
        listed = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING").partition("#")[2]
        return [int(id, 16) for id in listed.replace(",", " ").split()]

    wait_for(f"{window} above {below}",
             lambda: stacking().index(window.id) > stacking().index(below.id))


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

    # The right button's moves over another window raised above the area stamp nothing, and
    # its release there leaves the stroke held.
    other, above = another_window("300x150+700+650")
    try:
        stamped += [(500, 700), (540, 700)]
        stroke_start(editor, *stamped[-2:], button=3)
        raise_above(above, editor)
        moves_across(above, 3)
        stamped += [(600, 900), (640, 900), (680, 900)]
        stamps_while_held(editor, stamped[-3:-1])
        editor.click(*stamped[-1])
        editor.wait_stamp(*stamped[-1], STAMP)
        moves_without_a_button(editor, [(600, 950), (640, 950), (680, 950)])
    finally:
        other.kill()
        other.wait()

    # Alt+F4 with the right button held hides the editor; moves over the title window and the
    # release there do not reach the drawing, so the stroke is still held when it comes back.
    stamped += [(500, 100), (540, 100)]
    stroke_start(editor, *stamped[-2:], button=3)
    editor.key("alt+F4")
    app.wait_gone(editor)
    moves_across(title, 3)
    title.click(212, 200)
    editor = app.wait_window("Inkfolio", besides=[title])
    stamped += [(500, 200), (540, 200), (580, 200)]
    stamps_while_held(editor, stamped[-3:-1])
    editor.click(*stamped[-1])
    editor.wait_stamp(*stamped[-1], STAMP)
    moves_without_a_button(editor, [(500, 300), (540, 300), (580, 300)])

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
