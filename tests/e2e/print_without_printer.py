# SPDX-License-Identifier: MIT
"""Print with no default printer shows the error box, captioned with the program's
title, with the spooler's message and a full stop; OK returns to the editor.
Runs under tests/print/with-cups.sh --no-queue."""

from driver import App, open_editor, print_drawing

MESSAGE = "There is no default printer currently selected."

with App() as app:
    title, editor = open_editor(app)
    print_drawing(app, editor)
    box = app.wait_window("Inkfolio", besides=[title, editor])
    text = box.text()
    assert MESSAGE in text, f'the box says "{text}"'
    box.key("Return")
    app.wait_gone(box)
    assert editor.is_shown(), "the editor went with the error box"
print("print without a printer: passed")
