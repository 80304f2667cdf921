# SPDX-License-Identifier: MIT
"""Resident memory of Inkfolio with the editor maximised and a stroke drawn,
beside the floor program's with its window shown plus what the drawing's
bitmaps take (bench_startup measures both with their first windows shown);
then how much Open of a 4000x4000 and an 8000x8000 BMP file makes the program
grow, and how high it peaks meanwhile, against the picture it holds after.

Usage (on an X display with a window manager, as bench/startup/run.sh gives it):
    python3 memory.py FLOOR INKFOLIO"""

import os
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
import bmp  # noqa: E402
from driver import FILE_MENU, OPEN, App, open_editor, save_drawing  # noqa: E402

SETTLE = 0.3  # seconds for a window to finish painting before its memory is read
MIB = 1024 * 1024
# The drawing, its undo copy and the composition bitmap, 4 bytes a pixel each.
DRAWING_BITMAPS = 3
STROKE = [(100 + 20 * i, 100 + 7 * i) for i in range(40)]


OPENED = [(4000, 4000), (8000, 8000)]


def status_mib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    raise RuntimeError(f"no {field} for process {pid}")


def resident_mib(pid):
    return status_mib(pid, "VmRSS")


def reset_peak(pid):
    """Sets the process's peak resident memory (VmHWM) back to its current one."""
    with open(f"/proc/{pid}/clear_refs", "w") as clear_refs:
        clear_refs.write("5")


def write_noise_bmp(path, width, height):
    """A 32-bit BMP file of noise, as Save writes them; its size in MiB."""
    pixel_bytes = width * height * 4
    with open(path, "wb") as file:
        file.write(struct.pack("<2sIHHI", b"BM", 54 + pixel_bytes, 0, 0, 54))
        file.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, pixel_bytes,
                               0, 0, 0, 0))
        for _ in range(height // 500):
            file.write(os.urandom(width * 4 * 500))
        file.write(os.urandom(width * 4 * (height % 500)))
    return (54 + pixel_bytes) / MIB


def open_file(app, editor, path):
    app.menu(editor, FILE_MENU, OPEN)
    app.choose_file("Открыть", path)


def open_figures(folder):
    """For each size in OPENED: growth and peak of the resident memory over Open, MiB.
    The dialog is shown once before, with a small file, so that its own memory is
    not counted."""
    small = os.path.join(folder, "small.bmp")
    write_noise_bmp(small, 16, 16)
    figures = []
    for width, height in OPENED:
        path = os.path.join(folder, f"{width}x{height}.bmp")
        file_mib = write_noise_bmp(path, width, height)
        with App() as app:
            _, editor = open_editor(app)
            open_file(app, editor, small)
            time.sleep(SETTLE)
            before = resident_mib(app.process.pid)
            reset_peak(app.process.pid)
            open_file(app, editor, path)
            time.sleep(SETTLE)
            after = resident_mib(app.process.pid)
            peak = status_mib(app.process.pid, "VmHWM")
        os.remove(path)
        figures.append(((width, height), after - before, peak - before, file_mib))
    return figures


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
    # In memory, where there is such a folder, as a file in the page cache is.
    memory_folder = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    with tempfile.TemporaryDirectory(dir=memory_folder) as folder:
        floor_resident = floor_mib(floor)
        editor, (width, height) = editor_mib(folder)
        opened = open_figures(folder)
    limit = floor_resident + DRAWING_BITMAPS * width * height * 4 / MIB
    print(f"Resident memory (VmRSS) {SETTLE * 1000:.0f} ms after the last step, MiB")
    print(f"{'Floor, window shown':44} {floor_resident:7.1f}")
    print(f"{f'Floor + {DRAWING_BITMAPS} bitmaps of {width}x{height}':44} {limit:7.1f}")
    print(f"{'Inkfolio, editor maximised and drawn on':44} {editor:7.1f}"
          f"   {editor / limit:.2f} of that")
    print("\nOpen of a 32-bit BMP file of noise, resident memory against the picture it holds")
    print(f"{'picture':12} {'picture MiB':>11} {'file MiB':>9} {'growth':>8} {'peak':>8}")
    for (width, height), growth, peak, file_mib in opened:
        picture = width * height * 4 / MIB
        print(f"{f'{width}x{height}':12} {picture:11.1f} {file_mib:9.1f} "
              f"{growth / picture:7.2f}x {peak / picture:7.2f}x")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
