# SPDX-License-Identifier: MIT
"""A Print that the spooler does not take says why in the error box and keeps the
drawing: on a default queue that rejects jobs (cupsreject), and with a scheduler
that does not answer (stopped with SIGSTOP), where the editor goes on drawing
while Print waits and gives up on its own. Once the spooler is back, Print prints.
Runs under tests/print/with-cups.sh, whose default queue writes each job's PDF to
$INKFOLIO_PRINT_OUT."""

import contextlib
import os
import signal
import subprocess
import tempfile

import bmp
from driver import App, open_editor, print_drawing, run, save_drawing, wait_for

QUEUE = "inkfolio-test"
STAMP = 10  # the width field's value at start-up


@contextlib.contextmanager
def rejecting():
    run("cupsreject", QUEUE)
    try:
        yield
    finally:
        run("cupsaccept", QUEUE)


@contextlib.contextmanager
def stopped():
    scheduler = int(os.environ["INKFOLIO_CUPSD_PID"])
    os.kill(scheduler, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(scheduler, signal.SIGCONT)


# What makes the spooler fail, the box's text, and whether the editor is free
# while Print waits (a box shown at once is modal).
CASES = [
    (rejecting, f'Destination "{QUEUE}" is not accepting jobs.', False),
    (stopped, "Connection timed out.", True),
]


def stamp(editor, point):
    editor.click(*point)
    editor.wait_stamp(*point, STAMP)


def page_done(path):
    """Whether the queue has written the whole PDF."""
    if not os.path.exists(path):
        return False
    return subprocess.run(["pdfinfo", path], capture_output=True).returncode == 0


def completed_jobs():
    return run("lpstat", "-W", "completed", "-o", QUEUE).splitlines()


page = os.environ["INKFOLIO_PRINT_OUT"]
for failing, message, free_while_waiting in CASES:
    with tempfile.TemporaryDirectory() as folder, App() as app:
        title, editor = open_editor(app)
        stamped = [(100, 120)]
        stamp(editor, stamped[0])
        before = completed_jobs()
        with failing():
            print_drawing(app, editor)
            if free_while_waiting:
                stamped.append((300, 200))
                stamp(editor, stamped[-1])
            box = app.wait_window("Inkfolio", besides=[title, editor], timeout=30)
            text = box.text()
            assert message in text, f"{failing.__name__}: the box says {text!r}"
            box.key("Return")
            app.wait_gone(box)

        drawing_path = os.path.join(folder, "drawing.bmp")
        save_drawing(app, editor, drawing_path)
        drawing = bmp.read(drawing_path)
        menu_bar = editor.geometry()[3] - drawing.height
        expected = sorted(
            (x, y - menu_bar, x + STAMP - 1, y - menu_bar + STAMP - 1) for x, y in stamped
        )
        found = sorted(box for box, _ in bmp.blobs(drawing))
        assert found == expected, f"{failing.__name__}: stamps {found}, not {expected}"

        # The spooler back, the failed Print has left no job, and Print prints.
        with contextlib.suppress(FileNotFoundError):
            os.remove(page)
        print_drawing(app, editor)
        wait_for("the page printed", lambda: page_done(page), timeout=20)
        wait_for("the job listed as completed", lambda: len(completed_jobs()) > len(before))
        assert len(completed_jobs()) == len(before) + 1, (
            f"{failing.__name__}: jobs {completed_jobs()} after {before}"
        )
print("print refused: passed")
