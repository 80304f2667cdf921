"""Resident memory of Inkfolio with the editor maximised and a stroke drawn,
beside the floor program's with its window shown plus what the drawing's
bitmaps take. (bench_startup measures both with their first windows shown.)

Usage (on an X display with a window manager, as bench/startup/run.sh gives it):
    python3 memory.py FLOOR INKFOLIO"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
import bmp  # noqa: E402
from driver import App, open_editor, save_drawing  # noqa: E402

SETTLE = 0.3  # seconds for a window to finish painting before its memory is read
MIB = 1024 * 1024
# The drawing, its undo copy and the composition bitmap, 4 bytes a pixel each.
DRAWING_BITMAPS = 3
STROKE = [(100 + 20 * i, 100 + 7 * i) for i in range(40)]


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    raise RuntimeError(f"no resident size for process {pid}")


def floor_mib(floor):
    with App(program=floor) as app:
        app.wait_window("Floor")
        time.sleep(SETTLE)
        return resident_mib(app.process.pid)


def editor_mib(folder):
    """Resident memory with the editor maximised and drawn on, and the drawing's size."""
    with App() as app:
        _, editor = open_editor(app)
        editor.drag(STROKE)
        time.sleep(SETTLE)
        resident = resident_mib(app.process.pid)
        # Saved only now, since the save dialog takes memory of its own.
        save_drawing(app, editor, os.path.join(folder, "drawing.bmp"))
        drawing = bmp.read(os.path.join(folder, "drawing.bmp"))
    return resident, (drawing.width, drawing.height)


def main(floor, inkfolio):
    os.environ["INKFOLIO_BIN"] = inkfolio
    with tempfile.TemporaryDirectory() as folder:
        floor_resident = floor_mib(floor)
        editor, (width, height) = editor_mib(folder)
    limit = floor_resident + DRAWING_BITMAPS * width * height * 4 / MIB
    print(f"Resident memory (VmRSS) {SETTLE * 1000:.0f} ms after the last step, MiB")
    print(f"{'Floor, window shown':44} {floor_resident:7.1f}")
    print(f"{f'Floor + {DRAWING_BITMAPS} bitmaps of {width}x{height}':44} {limit:7.1f}")
    print(f"{'Inkfolio, editor maximised and drawn on':44} {editor:7.1f}"
          f"   {editor / limit:.2f} of that")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
