# SPDX-License-Identifier: MIT
"""Drawing with the mouse on the maximised editor: the brush stamps a circle at
every reported position, the Pen button switches to squares, a quick drag leaves a
stamp at every position on the drawing and on the screen, the drawing area fills
the window left of the tool panel, and Exit ends the program at once."""

import os
import tempfile

import bmp
from driver import EXIT, FILE_MENU, TOOL_PANEL_WIDTH, App, open_editor, save_drawing, wait_for

STAMP = 10  # the width field's value at start-up
BRUSH_STROKE = [(100, 100), (140, 100), (180, 100), (220, 130)]
PEN_STROKE = [(100, 300), (140, 300), (180, 330)]
WIDE = 100  # the width field's largest value
# Three diagonals apart from each other: the moves that follow a press come while the
# program is still busy with it, and those are the ones a merge would take.
SWEEPS = [[(left + step, 380 + step) for step in range(250)] for left in (300, 700, 1100)]


def stamp_boxes(stroke, menu_bar):
    """The boxes of the stamps that a stroke at these window positions leaves."""
    return [(x, y - menu_bar, x + STAMP - 1, y - menu_bar + STAMP - 1) for x, y in stroke]


def check_stamps(drawing, stroke, menu_bar, shape):
    """Each position of the stroke left one black stamp, apart from the others: a
    square fills its box, a circle touches the four sides of its box but not the
    corners."""
    boxes = stamp_boxes(stroke, menu_bar)
    stamps = dict(bmp.blobs(drawing))
    for box in boxes:
        assert box in stamps, f"no {shape} stamp at {box}; stamps at {list(stamps)}"
        pixels = stamps[box]
        assert {drawing.pixel(x, y) for x, y in pixels} == {(0, 0, 0)}, f"{box} is not black"
        filled = len(pixels) == STAMP * STAMP
        assert filled if shape == "square" else (box[0], box[1]) not in pixels, (
            f"the stamp at {box} is no {shape}"
        )


def drawing_area_offset(editor, drawing):
    """The height of the menu bar above the drawing area, once the drawing (made at
    the drawing area's size) is known."""
    _, _, width, height = editor.geometry()
    assert drawing.width == width - TOOL_PANEL_WIDTH, (
        f"the drawing is {drawing.width} wide in a window of {width}"
    )
    menu_bar = height - drawing.height
    assert 10 <= menu_bar <= 40, f"the drawing is {drawing.height} high in a window of {height}"
    return menu_bar


with tempfile.TemporaryDirectory() as folder, App() as app:
    _, editor = open_editor(app)
    editor.drag(BRUSH_STROKE)
    shown = editor.shown_picture()
    save_drawing(app, editor, os.path.join(folder, "brush.bmp"))
    brushed = bmp.read(os.path.join(folder, "brush.bmp"))
    menu_bar = drawing_area_offset(editor, brushed)
    assert len(bmp.blobs(brushed)) == len(BRUSH_STROKE), "more stamps than positions"
    check_stamps(brushed, BRUSH_STROKE, menu_bar, "circle")
    shown_area = bmp.cropped(shown, 0, menu_bar, brushed.width, brushed.height)
    assert shown_area == brushed, (
        f"the drawing area did not show the drawing: {bmp.difference(shown_area, brushed)}"
    )

    # The Pen button, 70 by 70 at (104, 13) on the tool panel, switches to squares.
    panel_left = editor.geometry()[2] - TOOL_PANEL_WIDTH
    editor.click(panel_left + 104 + 35, menu_bar + 13 + 35)
    editor.drag(PEN_STROKE)
    save_drawing(app, editor, os.path.join(folder, "pen.bmp"))
    penned = bmp.read(os.path.join(folder, "pen.bmp"))
    assert len(bmp.blobs(penned)) == len(BRUSH_STROKE) + len(PEN_STROKE), (
        f"stamps lost or added: {[box for box, _ in bmp.blobs(penned)]}"
    )
    check_stamps(penned, BRUSH_STROKE, menu_bar, "circle")
    check_stamps(penned, PEN_STROKE, menu_bar, "square")

    # Quick drags of the widest pen: every position, though sent back to back, leaves its
    # square, and the screen shows each. A square's top-right and bottom-left corners lie
    # on no other square, so a position never reported, or a stamp never repainted, leaves
    # a white corner.
    editor.type(str(WIDE))  # the width field still has the focus, its text selected
    for sweep in SWEEPS:
        editor.sweep(sweep, WIDE)
    wait_for("the last square shown", lambda: editor.pixel(*SWEEPS[-1][-1]) == (0, 0, 0))
    shown = editor.shown_picture()
    save_drawing(app, editor, os.path.join(folder, "sweep.bmp"))
    swept = bmp.read(os.path.join(folder, "sweep.bmp"))
    ends = ((WIDE - 1, 0), (0, WIDE - 1))
    corners = [(x + dx, y - menu_bar + dy) for sweep in SWEEPS for x, y in sweep for dx, dy in ends]
    unstamped = [corner for corner in corners if swept.pixel(*corner) != (0, 0, 0)]
    assert not unstamped, f"{len(unstamped)} of {len(corners)} corners not drawn: {unstamped[:8]}"
    shown_area = bmp.cropped(shown, 0, menu_bar, swept.width, swept.height)
    assert shown_area == swept, (
        f"the drawing area did not show the swept drawing: {bmp.difference(shown_area, swept)}"
    )

    app.menu(editor, FILE_MENU, EXIT)
    status = app.wait_exit()
    assert status == 0, f"Exit ended the program with status {status}"
print("drawing: passed")
