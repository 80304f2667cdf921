# SPDX-License-Identifier: MIT
"""Print with no default printer shows the error box, captioned with the program's
title, with the spooler's message and a full stop; OK returns to the editor.
Runs under tests/print/with-cups.sh --no-queue."""

import os
import tempfile

from driver import App, open_editor, print_drawing, run

MESSAGE = "There is no default printer currently selected."

with tempfile.TemporaryDirectory() as folder, App() as app:
    title, editor = open_editor(app)
    print_drawing(app, editor)
    box = app.wait_window("Inkfolio", besides=[title, editor])
    picture = os.path.join(folder, "box.png")
    box.screenshot(picture)
    # The box's text is read from its picture: X has no other way to tell it.
    text = " ".join(run("tesseract", picture, "-").split())
    assert MESSAGE in text, f'the box says "{text}"'
    box.key("Return")
    app.wait_gone(box)
    assert editor.is_shown(), "the editor went with the error box"
print("print without a printer: passed")
