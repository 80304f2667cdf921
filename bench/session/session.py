# SPDX-License-Identifier: MIT
"""A long scripted session with the editor, as a user spends an afternoon in it:
strokes of 300 positions with the brush, the pen and the eraser at changing widths,
rectangles, text placed, New and Back, Open of a small and of a 3000x2000 picture
placed on the drawing, and a Save every 3 minutes. Every SAMPLE seconds it prints
the minute, the program's resident memory and how many strokes it has made, so
that a growth that goes on (a leak) can be told from one that levels off (a cache).
At the end it leaves through File > Exit, so that a LeakSanitizer build reports
what it never freed.

Usage (on an X display with a window manager, as tests/e2e/with-display.sh gives it):
    python3 session.py PROGRAM MINUTES [SAMPLE]"""

import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
import bmp  # noqa: E402
from driver import EXIT, FILE_MENU, SAVE, TOOL_PANEL_WIDTH, App, open_editor, run  # noqa: E402
from driver import save_drawing, wait_for  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "startup"))
from memory import resident_mib, write_noise_bmp  # noqa: E402

POSITIONS = 300  # of a stroke
SAVE_EVERY = 180  # seconds
# The panel's buttons, by the middle of each on the tool panel.
BRUSH, PEN, ERASER = (43, 43), (139, 48), (139, 124)
NEW, OPEN_BUTTON, RECTANGLE, BACK = (43, 259), (139, 259), (43, 335), (139, 335)
TEXT_FIELD, WRITE = (90, 428), (43, 531)
WIDTH_FIELD = (132, 190)


class Session:
    def __init__(self, app, editor, folder, seed=1):
        self.app, self.editor, self.folder = app, editor, folder
        self.random = random.Random(seed)
        _, _, self.width, self.height = editor.geometry()
        self.panel_left = self.width - TOOL_PANEL_WIDTH
        self.menu_bar = self.find_menu_bar()
        self.strokes = 0
        self.saves = 0

    def find_menu_bar(self):
        """The menu bar's height: the window's less the drawing's, as Save writes it."""
        self.editor.click(100, 100)  # the drawing is made at the first press
        path = os.path.join(self.folder, "first.bmp")
        save_drawing(self.app, self.editor, path)
        return self.height - bmp.read(path).height

    def panel(self, button):
        x, y = button
        self.editor.click(self.panel_left + x, self.menu_bar + y)

    def point(self):
        return (self.random.randrange(20, self.panel_left - 20),
                self.random.randrange(self.menu_bar + 20, self.height - 20))

    def stroke(self, positions=POSITIONS):
        """A drag through positions points of a wandering line, sent back to back."""
        x, y = self.point()
        moves = []
        for _ in range(positions - 1):
            x = min(max(x + self.random.randint(-12, 12), 0), self.panel_left - 1)
            y = min(max(y + self.random.randint(-12, 12), self.menu_bar), self.height - 1)
            moves += ["mousemove", "--window", self.editor.id, x, y]
        start = self.point()
        run("xdotool", "mousemove", "--window", self.editor.id, *start, "sleep", 0.03,
            "mousedown", 1, *moves, "mouseup", 1)
        self.strokes += 1

    def set_width(self):
        self.panel(WIDTH_FIELD)
        self.editor.key("ctrl+a", "BackSpace")
        self.editor.type(str(self.random.choice([2, 3, 5, 10, 20, 40, 70, 100])))

    def write_text(self):
        self.panel(TEXT_FIELD)
        self.editor.key("ctrl+a", "BackSpace")
        self.editor.type(f"Надпись {self.strokes}")
        self.panel(WRITE)
        self.editor.click(*self.point())

    def file_dialog(self, title, path):
        """Chooses path in the file dialog titled title. Openbox now and then leaves
        the editor active when the dialog comes up after a burst of clicks; a user
        would click the dialog, here the window manager is asked to activate it."""
        dialog = self.app.wait_window(title)
        run("xdotool", "windowactivate", "--sync", dialog.id)
        self.app.choose_file(title, path)

    def open_and_place(self, path):
        self.panel(OPEN_BUTTON)
        self.file_dialog("Открыть", path)
        self.editor.click(*self.point())

    def save(self):
        path = os.path.join(self.folder, f"saved-{self.saves % 2}.bmp")
        if os.path.exists(path):
            os.remove(path)
        self.app.menu(self.editor, FILE_MENU, SAVE)
        self.file_dialog("Сохранить как", path)
        wait_for(f"{path} written", lambda: os.path.exists(path))
        self.saves += 1

    def round(self, pictures, save):
        """One pass of everything a user does, the tools and widths at random; a
        Save too if save. (Saved through the menu while the width field has the
        focus: Alt and the menu's key typed into the text field do not reach the
        menu bar.)"""
        for tool in self.random.sample([BRUSH, PEN, ERASER], 3):
            self.panel(tool)
            self.set_width()
            for _ in range(4):
                self.stroke()
        if save:
            self.save()
        self.panel(RECTANGLE)
        for _ in range(3):
            self.stroke(positions=30)
        self.write_text()
        self.panel(BACK)
        self.open_and_place(self.random.choice(pictures))
        if self.random.random() < 0.2:
            self.panel(NEW)


def main(program, minutes, sample=30):
    os.environ["INKFOLIO_BIN"] = os.path.abspath(program)
    with tempfile.TemporaryDirectory() as folder:
        pictures = []
        for width, height in (64, 48), (3000, 2000):
            path = os.path.join(folder, f"{width}x{height}.bmp")
            write_noise_bmp(path, width, height)
            pictures.append(path)
        with App(cwd=folder) as app:
            _, editor = open_editor(app)
            session = Session(app, editor, folder)
            started = time.monotonic()
            last_sample = last_save = -sample
            print(f"{'minute':>7} {'resident MiB':>13} {'strokes':>8}", flush=True)
            while (elapsed := time.monotonic() - started) < minutes * 60:
                if elapsed - last_sample >= sample:
                    print(f"{elapsed / 60:7.1f} {resident_mib(app.process.pid):13.1f} "
                          f"{session.strokes:8d}", flush=True)
                    last_sample = elapsed
                save = elapsed - last_save >= SAVE_EVERY
                if save:
                    last_save = elapsed
                session.round(pictures, save)
            print(f"{elapsed / 60:7.1f} {resident_mib(app.process.pid):13.1f} "
                  f"{session.strokes:8d}", flush=True)
            app.menu(editor, FILE_MENU, EXIT)
            print(f"exit status {app.wait_exit(timeout=60)}", flush=True)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(sys.argv[1], float(sys.argv[2]), *map(float, sys.argv[3:]))
