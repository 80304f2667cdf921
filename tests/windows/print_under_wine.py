#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Print of the Windows build under Wine, whose printer driver sends PostScript to
CUPS: a queue that takes the job gets the page at one drawing pixel a printer dot
(the pixels as drawn, a drawing of 0 by 0 a blank page), and a queue that rejects
jobs makes Print fail with the system's reason, with no job made.

usage: print_under_wine.py WINE PRINT_PAGE_EXE
Runs under tests/print/with-cups.sh, whose default queue "inkfolio-test" is a
600 dots-per-inch printer writing each page as PDF to $INKFOLIO_PRINT_OUT."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

QUEUE = "inkfolio-test"
DPI = 600
# The system's reason, as Print words a failed call of the system.
SYSTEM_ERROR = re.compile(r"System Error\.  Code: [1-9]\d*\.\n\S.*")


def run(*args, **kwargs):
    return subprocess.run([str(arg) for arg in args], check=True, capture_output=True,
                          text=True, **kwargs).stdout


def pattern(width, height):
    """The pixels print_page draws, as bytes of red, green and blue."""
    return bytes(channel for y in range(height) for x in range(width)
                 for channel in ((x * 2) & 0xFF, (y * 3) & 0xFF, (x * y) & 0xFF))


def read_ppm(path):
    """(width, height, pixels) of a binary PPM of 8-bit channels."""
    data = path.read_bytes()
    magic, width, height, depth, pixels = data.split(maxsplit=4)
    assert magic == b"P6" and depth == b"255", f"{path} is no 8-bit PPM"
    return int(width), int(height), pixels


def printed(page, folder):
    """The queue's page once it is written: (its count of pages, [(width, height,
    x dots an inch, y dots an inch, pixels)] of its pictures)."""
    deadline = time.monotonic() + 60
    while subprocess.run(["pdfinfo", page], capture_output=True).returncode != 0:
        assert time.monotonic() < deadline, "no page printed within 60 s: " + run(
            "lpstat", "-W", "all", "-l", "-o")
        time.sleep(0.1)
    pages = int(re.search(r"^Pages:\s+(\d+)$", run("pdfinfo", page), re.M).group(1))
    listed = [line.split() for line in run("pdfimages", "-list", page).splitlines()[2:]]
    run("pdfimages", page, folder / "picture")  # decoded, as PPM
    extracted = sorted(folder.glob("picture-*.ppm"))
    pictures = []
    for fields, path in zip(listed, extracted):
        width, height, pixels = read_ppm(path)
        # Counted from the end: a small picture is inline, with no object number.
        pictures.append((width, height, int(fields[-4]), int(fields[-3]), pixels))
        path.unlink()
    return pages, pictures


def print_page(env, wine, program, width, height):
    """(exit status, the error box's text) of one Print."""
    result = subprocess.run([wine, program, str(width), str(height)], env=env,
                            capture_output=True, text=True, timeout=120)
    if result.returncode not in (0, 1) or (result.returncode == 1 and not result.stdout):
        print(result.stderr[-2000:], file=sys.stderr)
    return result.returncode, result.stdout


def jobs():
    return run("lpstat", "-W", "all", "-o")


def main(wine, program):
    page = pathlib.Path(os.environ["INKFOLIO_PRINT_OUT"])
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        env = dict(os.environ, WINEPREFIX=str(folder / "prefix"), WINEDEBUG="-all",
                   QT_QPA_PLATFORM="minimal:enable_fonts")
        run(wine, "wineboot", "--init", env=env, timeout=240)
        # The new prefix is ready once its wineserver has ended (a Print while Wine still
        # sets it up failed now and then, beside other Wine tests).
        run("/usr/lib/wine/wineserver", "-w", env=env, timeout=240)

        # The queue takes the job: one page, each drawing pixel a printer dot.
        for width, height in [(100, 80), (1, 1), (0, 0)]:
            page.unlink(missing_ok=True)
            status, message = print_page(env, wine, program, width, height)
            assert status == 0, f"Print of {width}x{height} failed: {message!r}"
            pictures = [(width, height, DPI, DPI, pattern(width, height))] if width else []
            assert printed(page, folder) == (1, pictures), f"{width}x{height} printed wrong"

        # The queue rejects jobs: Print says why, and no job is made.
        run("cupsreject", QUEUE)
        page.unlink(missing_ok=True)
        before = jobs()
        status, message = print_page(env, wine, program, 100, 80)
        assert status == 1, f"Print to a rejecting queue reported success: {message!r}"
        assert SYSTEM_ERROR.fullmatch(message), f"not the system's reason: {message!r}"
        assert jobs() == before, "a rejecting queue got a job"
        assert not page.exists(), "a rejecting queue printed the page"

        # Accepting again, the same printer takes the next page.
        run("cupsaccept", QUEUE)
        status, message = print_page(env, wine, program, 100, 80)
        assert status == 0, f"Print after the queue accepted again failed: {message!r}"
        assert printed(page, folder)[0] == 1


if __name__ == "__main__":
    main(*sys.argv[1:])
