# SPDX-License-Identifier: MIT
"""Widths far beyond the width field's range, typed and left in the field, are
used as they are: the brush and the pen at 2147483647 and -2147483648 draw the
parts of their boxes that lie on the drawing, and the program goes on. Saving
through the File menu, opened by its keys, leaves such a width in force."""

import os
import tempfile

import bmp
from driver import EXIT, FILE_MENU, TOOL_PANEL_WIDTH, App, open_editor, save_drawing

BLACK, WHITE = (0, 0, 0), (255, 255, 255)

with tempfile.TemporaryDirectory() as folder, App() as app:
    _, editor = open_editor(app)
    _, _, width, height = editor.geometry()
    editor.click(100, 100)  # the drawing is made at the first press
    save_drawing(app, editor, os.path.join(folder, "blank.bmp"))
    blank = bmp.read(os.path.join(folder, "blank.bmp"))
    menu_bar = height - blank.height
    panel_left = width - TOOL_PANEL_WIDTH

    def on_panel(x, y):
        return panel_left + x, menu_bar + y

    def stamp_with_width(text, x, y):
        """Types text into the width field, which keeps it while it has the focus,
        and stamps once at (x, y) on the drawing."""
        editor.click(*on_panel(84 + 48, 175 + 15))
        editor.key("ctrl+a", "BackSpace", *(["minus"] if text.startswith("-") else []))
        editor.type(text.lstrip("-"))  # xdotool would take a leading minus for an option
        editor.press(x, menu_bar + y)
        editor.release()

    # The brush's box reaches far to the right and below; its circle lies far off.
    stamp_with_width("2147483647", 300, 300)
    stamp_with_width("-2147483648", 300, 300)
    editor.click(*on_panel(104 + 35, 13 + 35))  # the pen
    stamp_with_width("2147483647", 600, 400)  # covers x >= 600, y >= 400
    stamp_with_width("-2147483648", 400, 200)  # covers x < 400, y < 200
    save_drawing(app, editor, os.path.join(folder, "drawn.bmp"))
    drawn = bmp.read(os.path.join(folder, "drawn.bmp"))

    right, bottom = drawn.width - 1, drawn.height - 1
    expected = {
        (600, 400): BLACK,
        (right, bottom): BLACK,
        (0, 0): BLACK,
        (399, 199): BLACK,
        (400, 199): WHITE,
        (399, 200): WHITE,
        (599, 400): WHITE,
        (600, 399): WHITE,
        (300, 300): WHITE,  # where the brush pressed
        (right, 0): WHITE,
        (0, bottom): WHITE,
    }
    found = {point: drawn.pixel(*point) for point in expected}
    assert found == expected, f"the drawing shows {found}, not {expected}"

    # The Save just made went through Alt+Ф; the pen still has -2147483648, not 2.
    editor.press(700, menu_bar + 100)  # covers x < 700, y < 100
    editor.release()
    save_drawing(app, editor, os.path.join(folder, "after_save.bmp"))
    after_save = bmp.read(os.path.join(folder, "after_save.bmp"))
    found = {point: after_save.pixel(*point) for point in ((650, 50), (699, 99), (700, 99))}
    assert found == {(650, 50): BLACK, (699, 99): BLACK, (700, 99): WHITE}, (
        f"after a Save the pen drew {found}: the width field's number was clamped")

    app.menu(editor, FILE_MENU, EXIT)
    status = app.wait_exit()
    assert status == 0, f"Exit ended the program with status {status}"
print("huge_width: passed")
