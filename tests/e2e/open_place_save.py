# SPDX-License-Identifier: MIT
"""A picture opened through the Open dialog lands unscaled at the next press,
clipped at the drawing's edges, and Save writes exactly the drawing: white, of
the drawing area's size, with the pictures where they were placed. A name typed
over the one the dialog offers is taken, also when the file opened before is
the first one listed."""

import os
import tempfile

import bmp
from driver import FILE_MENU, OPEN, TOOL_PANEL_WIDTH, App, open_editor, save_drawing

PICTURE = bmp.test_pattern(37, 23)  # rows of 111 bytes: the file pads them
SECOND_PICTURE = bmp.test_pattern(16, 9)  # listed after "picture.bmp"
FIRST_PRESS = (300, 200)
SECOND_PRESS = (500, 300)
CORNER_MARGIN = (20, 10)  # the second press, so far from the bottom-right corner


def open_picture(app, editor, name=None):
    """Opens a picture through the File menu; name None takes what the dialog offers."""
    app.menu(editor, FILE_MENU, OPEN)
    app.choose_file("Открыть", name)


def first_difference(saved, expected):
    same = (i for i, (a, b) in enumerate(zip(saved, expected)) if a != b)
    at = next(same, min(len(saved), len(expected)))
    return f"sizes {len(saved)} and {len(expected)}, first difference at byte {at}"


with tempfile.TemporaryDirectory() as folder:
    # The Open dialog starts in "img" under the working folder.
    os.mkdir(os.path.join(folder, "img"))
    for name, picture in ("picture.bmp", PICTURE), ("second.bmp", SECOND_PICTURE):
        with open(os.path.join(folder, "img", name), "wb") as file:
            file.write(bmp.encode24(picture))
    saved_path = os.path.join(folder, "saved.bmp")

    with App(cwd=folder) as app:
        _, editor = open_editor(app)
        open_picture(app, editor, "picture.bmp")
        editor.click(*FIRST_PRESS)
        open_picture(app, editor, "second.bmp")
        editor.click(*SECOND_PRESS)
        # The dialog offers the file last opened; the last press is near the corner.
        open_picture(app, editor)
        _, _, width, height = editor.geometry()
        corner_press = (width - TOOL_PANEL_WIDTH - CORNER_MARGIN[0], height - CORNER_MARGIN[1])
        editor.click(*corner_press)
        save_drawing(app, editor, saved_path)

    saved = bmp.read(saved_path)
    assert saved.width == width - TOOL_PANEL_WIDTH, f"the drawing is {saved.width} wide"
    menu_bar = height - saved.height
    assert 10 <= menu_bar <= 40, f"the drawing is {saved.height} high in a window of {height}"
    expected = bmp.blank(saved.width, saved.height)
    placements = (PICTURE, FIRST_PRESS), (SECOND_PICTURE, SECOND_PRESS)
    for picture, (x, y) in *placements, (SECOND_PICTURE, corner_press):
        expected = bmp.placed(expected, picture, x, y - menu_bar)
    with open(saved_path, "rb") as file:
        saved_bytes = file.read()
    expected_bytes = bmp.encode32(expected)
    assert saved_bytes == expected_bytes, first_difference(saved_bytes, expected_bytes)
print("open, place and save: passed")
