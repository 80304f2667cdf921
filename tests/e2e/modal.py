# SPDX-License-Identifier: MIT
"""Modal windows stay within reach: the About window and the error box are dialogs
transient for the editor they block, with no minimise function or button asked of the
window manager, and when a window manager minimises one anyway (openbox offers it for
every dialog) it comes straight back and Enter still closes it. The title window asks
for neither minimise nor maximise, and being of fixed size it cannot be maximised."""

import os
import tempfile
import time

from driver import FILE_MENU, OPEN, App, open_editor, run, wait_for

# _MOTIF_WM_HINTS fields: functions, then decorations, with their minimise and maximise bits.
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 1 << 3, 1 << 4
MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 1 << 5, 1 << 6
MINIMISE_TIME = 0.5  # openbox hides a window within milliseconds of being asked


def assert_asks_no_minimise_or_maximise(window, name):
    flags, functions, decorations = (int(v, 16) for v in window.property("_MOTIF_WM_HINTS")[:3])
    assert flags & 3 == 3, f"{name}'s Motif hints give no functions and decorations"
    assert not functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE), f"{name} functions {functions:#x}"
    assert not decorations & (MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE), f"{name} decor {decorations:#x}"
    allowed = window.property("_NET_WM_ALLOWED_ACTIONS")
    maximise = {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"} & set(allowed)
    assert not maximise, f"the window manager may maximise {name}"


def transient_for(window):
    answer = run("xprop", "-id", window.id, "WM_TRANSIENT_FOR")
    return int(answer.split("#")[1], 16) if "#" in answer else None


def assert_modal_over(modal, name, editor):
    assert "_NET_WM_WINDOW_TYPE_DIALOG" in modal.property("_NET_WM_WINDOW_TYPE"), f"{name} type"
    assert transient_for(modal) == editor.id, f"{name} is not transient for the editor"
    assert_asks_no_minimise_or_maximise(modal, name)


def assert_comes_back_and_closes(app, modal, name, editor):
    """Minimises modal; it must be shown again, and Enter must close it."""
    modal.minimise()
    time.sleep(MINIMISE_TIME)
    wait_for(f"{name} shown again", modal.is_shown, timeout=3)
    assert "HIDDEN" not in modal.states(), f"{name} is still minimised"
    assert editor.is_shown(), f"the editor was left minimised behind {name}"
    modal.key("Return")
    app.wait_gone(modal)
    assert editor.is_shown(), f"the editor went with {name}"


with tempfile.TemporaryDirectory() as folder:
    # The Open dialog starts in "img"; a file that is no BMP makes the error box appear.
    os.mkdir(os.path.join(folder, "img"))
    with open(os.path.join(folder, "img", "notes.bmp"), "w") as file:
        file.write("not a picture")

    with App(cwd=folder) as app:
        title = app.wait_window("Inkfolio")
        assert_asks_no_minimise_or_maximise(title, "the title window")

        title, editor = open_editor(app)
        editor.press(110, 8)
        about = app.wait_window('О программе "Inkfolio"')
        editor.release()
        assert_modal_over(about, "the About window", editor)
        assert_comes_back_and_closes(app, about, "the About window", editor)

        app.menu(editor, FILE_MENU, OPEN)
        dialog = app.wait_window("Открыть")
        dialog.key("ctrl+a", "BackSpace")
        dialog.type("notes.bmp")
        app.settle()
        dialog.key("Return")
        box = app.wait_window("Inkfolio", besides=[title, editor])
        assert_modal_over(box, "the error box", editor)
        assert_comes_back_and_closes(app, box, "the error box", editor)
print("modal windows: passed")
