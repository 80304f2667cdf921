# SPDX-License-Identifier: MIT
"""Print sends one page to the default printer with the drawing on it unscaled,
one drawing pixel a printer dot, from the printable area's top-left corner, and
not recompressed. Runs under tests/print/with-cups.sh, whose default queue writes
each job's PDF to $INKFOLIO_PRINT_OUT."""

import os
import re
import subprocess
import tempfile

import bmp
from driver import App, open_editor, print_drawing, run, save_drawing, wait_for

STROKE = [(60, 80), (90, 80), (120, 95), (400, 300)]


def ppd_value(ppd, keyword):
    """The quoted value (or the word) of the first line of the PPD with keyword."""
    match = re.search(rf'^\*{re.escape(keyword)}(?:/[^:]*)?: "?([^"\n]*)', ppd, re.M)
    return match.group(1)


def printer_settings():
    """The queue's resolution in dots an inch, and the left and top margins of its
    printable area in points, from the PPD that with-cups.sh gives it."""
    with open(os.path.join(os.environ["INKFOLIO_CUPS_DIR"], "passthrough.ppd")) as file:
        ppd = file.read()
    dpi = int(ppd_value(ppd, "DefaultResolution").removesuffix("dpi"))
    paper = ppd_value(ppd, "DefaultPageSize")
    left, _, _, top = map(float, ppd_value(ppd, f"ImageableArea {paper}").split())
    paper_height = float(ppd_value(ppd, f"PaperDimension {paper}").split()[1])
    return dpi, left, paper_height - top


def page_done(path):
    """Whether the queue has written the whole PDF."""
    if not os.path.exists(path):
        return False
    return subprocess.run(["pdfinfo", path], capture_output=True).returncode == 0


with tempfile.TemporaryDirectory() as folder:
    drawing_path = os.path.join(folder, "drawing.bmp")
    page = os.environ["INKFOLIO_PRINT_OUT"]
    with App() as app:
        _, editor = open_editor(app)
        editor.drag(STROKE)
        print_drawing(app, editor)
        wait_for("the page printed", lambda: page_done(page), timeout=20)
        save_drawing(app, editor, drawing_path)
    drawing = bmp.read(drawing_path)

    info = run("pdfinfo", page)
    assert re.search(r"^Pages:\s+1$", info, re.M), f"not one page:\n{info}"
    images = run("pdfimages", "-list", page).splitlines()[2:]
    assert len(images) == 1, f"{len(images)} pictures on the page"
    fields = images[0].split()
    size, encoding, resolution = fields[3:5], fields[8], fields[12:14]
    dpi, left, top = printer_settings()
    assert size == [str(drawing.width), str(drawing.height)], f"the page's picture is {size}"
    assert encoding == "image", f"the picture was stored as {encoding}"
    assert resolution == [str(dpi)] * 2, f"the picture at {resolution} dots an inch, not {dpi}"

    run("pdfimages", page, os.path.join(folder, "printed"))
    printed = bmp.read_ppm(os.path.join(folder, "printed-000.ppm"))
    assert printed == drawing, f"the printed picture differs {bmp.difference(printed, drawing)}"

    # Rendered at the printer's resolution, the marks lie where the drawing has
    # them, moved by the printable area's margins.
    dx, dy = round(left * dpi / 72), round(top * dpi / 72)
    rendered_path = os.path.join(folder, "rendered")
    run("pdftoppm", "-r", dpi, "-W", dx + drawing.width, "-H", dy + drawing.height,
        "-singlefile", page, rendered_path)
    x0, y0, x1, y1 = bmp.dark_box(drawing)
    rendered = bmp.dark_box(bmp.read_ppm(rendered_path + ".ppm"))
    assert rendered == (x0 + dx, y0 + dy, x1 + dx, y1 + dy), (
        f"marks drawn at {(x0, y0, x1, y1)} printed at {rendered}"
    )
print("print: passed")
