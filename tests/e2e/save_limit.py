# SPDX-License-Identifier: MIT
"""Save under a file-size limit smaller than the drawing, as `ulimit -f` sets it
and with the limit's signal as the program gets it (ending a program by default):
the error box says "Stream write error.", the program goes on, a file saved over
keeps its old bytes (one replaced and one written in place, as a file with a
second name is) and a new one is not made."""

import os
import resource
import tempfile

from driver import FILE_MENU, SAVE, App, open_editor

LIMIT = 100_000  # bytes; the maximised drawing takes megabytes
MESSAGE = "Stream write error."


def started_with_limit(folder):
    """The program, started with the limit, which this script itself does not keep."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, hard))
    try:
        return App(cwd=folder)  # the program's SIGXFSZ as the system gives it, not Python's
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))


with tempfile.TemporaryDirectory() as folder:
    old, linked = os.path.join(folder, "old.bmp"), os.path.join(folder, "linked.bmp")
    for path in old, linked:
        with open(path, "wb") as file:
            file.write(b"old")
    os.link(linked, os.path.join(folder, "second-name.bmp"))

    with started_with_limit(folder) as app:
        title, editor = open_editor(app)
        editor.click(300, 200)  # a drawing exists only once something touched it
        for path in old, linked, os.path.join(folder, "new.bmp"):
            app.menu(editor, FILE_MENU, SAVE)
            dialog = app.wait_window("Сохранить как")
            app.enter_file_name(dialog, path)
            dialog.key("Return")
            box = app.wait_window("Inkfolio", besides=[title, editor])
            text = box.text()
            assert MESSAGE in text, f'saving {path}, the box says "{text}"'
            box.key("Return")
            app.wait_gone(box)
            assert app.process.poll() is None, f"the program ended: {app.process.returncode}"
            assert editor.is_shown(), "the editor went with the error box"

    names = sorted(os.listdir(folder))
    assert names == ["linked.bmp", "old.bmp", "second-name.bmp"], f"the folder holds {names}"
    for name in names:
        with open(os.path.join(folder, name), "rb") as file:
            assert file.read() == b"old", f"{name} was changed"
print("save under a file-size limit: passed")
