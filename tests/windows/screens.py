# SPDX-License-Identifier: MIT
"""The program's windows as the screen shows them under Wine, compared part by part
with what the Linux program shows. The glyphs of the two systems' fonts differ, so
no pixel is compared: each part's ink, the pixels that stand out from its
background, must fill the same box, within a pixel or two, and tesseract must read
the same text in it. A line lost fills less; a text cut at its control's edge
reads otherwise. And the maximised editor's panel and drawing area at a display
scale."""

import os
import pathlib
import sys
import tempfile
from collections import Counter

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "e2e"))
import bmp  # noqa: E402
from driver import run  # noqa: E402

# Each window's parts that show text or a picture, as (x, y, width, height) in its client area
# at 96 dots an inch (a button's or a field's by its inside, within its frame), with the language
# of its text for tesseract, or None. Wine hints the digits of the stand-in font so thin that
# tesseract misreads them (the 8 of "v1.8", the 0 of the width's 10): there the ink alone counts.
TITLE = dict(Image1=((0, 0, 424, 399), None))
ABOUT = dict(ProductName=((152, 16, 209, 33), "eng"), Version=((328, 48, 32, 21), None),
             Label1=((160, 72, 201, 81), "rus"), ProgramIcon=((17, 24, 139, 122), None),
             Copyright=((16, 163, 345, 23), "rus"), OKButton=((147, 213, 83, 23), "eng"))
# The tool panel's speed buttons, 70 by 70, by their top-left corners on the panel.
SPEED_BUTTONS = dict(sbBrush=(8, 8), sbPen=(104, 13), sbColor=(8, 89), sbEraser=(104, 89),
                     sbNew=(8, 224), sbOpen=(104, 224), sbRectangle=(8, 300), sbBack=(104, 300),
                     sbWrite=(8, 496), sbFont=(100, 496))
BUTTON_SIZE = 70
# The tool panel's parts, on the panel: the speed buttons by their glyphs' 60 by 60 pixels.
PANEL = dict({name: ((x + 5, y + 5, 60, 60), None) for name, (x, y) in SPEED_BUTTONS.items()},
             lblBrush=((8, 178, 64, 23), "rus"), seWidth=((87, 178, 74, 25), None),
             mText=((10, 386, 161, 85), "eng"))
PANEL_WIDTH, PANEL_HEIGHT = 185, 566
WHITE = (255, 255, 255)
SLACK = 2  # pixels that each side of a part's ink may lie off the Linux one's
INK = 60  # how far from the background a pixel's channels lie, summed, to be ink


def background(part):
    """The part's commonest colour."""
    return Counter(part.pixel(x, y) for y in range(part.height)
                   for x in range(part.width)).most_common(1)[0][0]


def ink_box(part, behind=None):
    """The box (left, top, right, bottom), right and bottom exclusive, of the part's
    ink, the pixels that stand out from behind (by default its background); None
    when it holds none."""
    behind = behind or background(part)
    ink = [(x, y) for y in range(part.height) for x in range(part.width)
           if sum(abs(a - b) for a, b in zip(part.pixel(x, y), behind)) > INK]
    if not ink:
        return None
    xs, ys = [x for x, _ in ink], [y for _, y in ink]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def text_of(part, language):
    """The part's text as tesseract reads it, three times the size, with a margin of
    its background around it."""
    with tempfile.TemporaryDirectory() as folder:
        shot = os.path.join(folder, "part.bmp")
        pathlib.Path(shot).write_bytes(bmp.encode24(part))
        run("convert", shot, "-bordercolor", "rgb({},{},{})".format(*background(part)),
            "-border", 12, "-scale", "300%", shot)
        return " ".join(run("tesseract", shot, "-", "--psm", 6, "-l", language).split())


def alike(box, linux_box):
    """Whether two parts' ink fills the same box within SLACK, or neither holds any."""
    if box is None or linux_box is None:
        return box == linux_box
    return all(abs(a - b) <= SLACK for a, b in zip(box, linux_box))


def unlike_parts(parts, ours, theirs):
    """The parts whose ink in the picture ours does not fill the box it fills in
    theirs, or whose text reads otherwise, in words."""
    found = []
    for name, (place, language) in parts.items():
        mine, linux = bmp.cropped(ours, *place), bmp.cropped(theirs, *place)
        boxes = ink_box(mine), ink_box(linux)
        if not alike(*boxes):
            found.append(f"{name}: ink over {boxes[0]}, on Linux over {boxes[1]}")
        elif language and text_of(mine, language) != text_of(linux, language):
            found.append(f"{name} reads {text_of(mine, language)!r}, on Linux "
                         f"{text_of(linux, language)!r}")
    return found


def panel(editor):
    """The restored editor's tool panel as the screen shows it: at the right of the
    client area, below the menu bar, where the drawing's white starts."""
    shown = editor.shown_picture()
    top = next(y for y in range(shown.height) if shown.pixel(5, y) == WHITE)
    return bmp.cropped(shown, shown.width - PANEL_WIDTH, top, PANEL_WIDTH, PANEL_HEIGHT)


def panel_corner(shown, scale):
    """Where the maximised editor's client area shown has its tool panel, in the
    screen's pixels at scale: at the right edge, its light upper edge below the menu
    bar."""
    top = next(y for y in range(shown.height) if shown.pixel(shown.width - 10, y) == WHITE)
    return shown.width - int(PANEL_WIDTH * scale), top


def unlike_scaled_buttons(shown, scale):
    """The speed buttons that the maximised editor's client area shown does not show
    scale times as large as designed, at scale times their place on the panel, in
    the screen's pixels, in words."""
    left, top = panel_corner(shown, scale)
    behind = background(bmp.cropped(shown, left, top, shown.width - left, shown.height - top))
    size, margin = int(BUTTON_SIZE * scale), 4  # buttons lie further apart than the margin
    found = []
    for name, (x, y) in SPEED_BUTTONS.items():
        wanted = (left + int(x * scale), top + int(y * scale), size, size)
        around = (wanted[0] - margin, wanted[1] - margin, size + 2 * margin, size + 2 * margin)
        box = ink_box(bmp.cropped(shown, *around), behind)
        seen = box and (around[0] + box[0], around[1] + box[1], box[2] - box[0], box[3] - box[1])
        if not seen or seen[2:] != wanted[2:] or any(
                abs(a - b) > 1 for a, b in zip(seen[:2], wanted[:2])):
            found.append(f"{name} over {seen}, not {wanted}")
    return found


def drawing_area_blank(shown, scale):
    """Whether the drawing area left of the panel, as far down as the panel's
    designed height, shows one colour all over, as before the first press."""
    left, top = panel_corner(shown, scale)
    return ink_box(bmp.cropped(shown, 0, top, left, int(PANEL_HEIGHT * scale))) is None


WINDOWS = (("title", "the title window", TITLE), ("about", "the About window", ABOUT),
           ("panel", "the tool panel", PANEL))


def assert_seen_alike(ours, theirs):
    """ours and theirs: what the screen shows of each window of WINDOWS, by its name."""
    found = [f"{words}'s {part}" for name, words, parts in WINDOWS
             for part in unlike_parts(parts, ours[name], theirs[name])]
    assert not found, "under Wine, unlike the Linux program: " + "; ".join(found)
