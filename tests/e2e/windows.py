# SPDX-License-Identifier: MIT
"""The windows as a user meets them: the title window, the editor it opens
maximised (at a click on its picture, or Enter or Space), the About window over the editor, closing the editor back to the
title window, and closing the title window to end the program."""

import time

from driver import App, open_editor

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080  # with-display.sh's screen
MENU_BAR_LINE = (0xCF, 0xC8, 0xBB)  # assets/skin/skin.qss: the menu bar's bottom border

with App() as app:
    title = app.wait_window("Inkfolio")
    x, y, width, height = title.geometry()
    assert (width, height) == (424, 399), f"title window's client area is {width}x{height}"
    assert abs(x + width // 2 - SCREEN_WIDTH // 2) <= 1, f"title window not centred: x = {x}"
    assert abs(y + height // 2 - SCREEN_HEIGHT // 2) <= 20, f"title window not centred: y = {y}"

    # The picture holds the keyboard focus: Enter and Space open the editor as a click does;
    # other keys do nothing.
    title.key("a", "Escape", "Tab")
    time.sleep(0.3)
    assert app.shown_windows() == [title], "a key other than Enter or Space opened a window"
    for key in ("Return", "space"):
        title.key(key)
        editor = app.wait_window("Inkfolio", besides=[title])
        editor.close()
        app.wait_gone(editor)
        title.wait_active()
    _, editor = open_editor(app)
    x, y, width, height = editor.geometry()
    assert (x, width) == (0, SCREEN_WIDTH), f"maximised editor at x {x}, {width} wide"
    assert SCREEN_HEIGHT - 40 < height + y <= SCREEN_HEIGHT, f"maximised editor {height} high"
    # The skin's style sheet is on as the editor opens: its menu bar ends in a line of its own.
    shown = editor.shown_picture()
    column = {shown.pixel(600, row) for row in range(40)}
    assert MENU_BAR_LINE in column, f"the menu bar wears no skin: {sorted(column)}"

    # The top-level menu item "&О программе" acts on the press; Enter closes the window.
    editor.press(110, 8)
    about = app.wait_window('О программе "Inkfolio"')
    editor.release()
    about.key("Return")
    app.wait_gone(about)
    assert editor.is_shown(), "the editor went with the About window"

    # Closing the editor brings back the title window, also one that the window
    # manager minimised meanwhile; it opens the editor again as left.
    title.minimise()
    editor.close()
    app.wait_gone(editor)
    assert title.is_shown(), "the title window went with the editor"
    title.wait_active()
    _, editor_again = open_editor(app)
    assert editor_again.geometry() == (x, y, width, height), "the editor came back elsewhere"
    editor_again.close()
    app.wait_gone(editor_again)

    title.close()
    status = app.wait_exit()
    assert status == 0, f"the program ended with status {status}"
print("windows: passed")
