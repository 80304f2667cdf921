# SPDX-License-Identifier: MIT
"""The program keeps its own look on every desktop. Started as GNOME and KDE
start programs (XDG_CURRENT_DESKTOP, and KDE_SESSION_VERSION for KDE), or with
a theme named in QT_QPA_PLATFORMTHEME, Qt would load that platform theme, with
the fonts and colours of the user's desktop settings; here those settings are
far from the program's look. The editor with its File menu open, the About
window and the colour dialog must look the same to the pixel as with no desktop
named, and the program must write nothing on its standard error. The mail
program that the About window's author line opens still learns the desktop."""

import os
import subprocess
import tempfile
from pathlib import Path

from driver import EXIT, FILE_MENU, OPEN, TOOL_PANEL_WIDTH, App, open_editor, run, wait_for

DESKTOPS = {
    "no desktop": {},
    "GNOME": {"XDG_CURRENT_DESKTOP": "GNOME"},
    "KDE": {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5"},
    "GTK theme named": {"QT_QPA_PLATFORMTHEME": "gtk3"},
}
SHOTS = ("file menu", "about window", "colour dialog")

# A user's GTK and KDE settings: a large serif face and loud colours.
GTK_SETTINGS = "[Settings]\ngtk-font-name=DejaVu Serif 15\n"
KDE_SETTINGS = """[General]
font=DejaVu Serif,15,-1,5,50,0,0,0,0,0
menuFont=DejaVu Serif,15,-1,5,50,0,0,0,0,0
[Colors:Window]
BackgroundNormal=200,0,0
ForegroundNormal=0,0,200
[Colors:Button]
BackgroundNormal=0,200,0
ForegroundNormal=200,0,200
[Colors:View]
BackgroundNormal=200,200,0
ForegroundNormal=0,200,200
[Colors:Selection]
BackgroundNormal=0,0,0
ForegroundNormal=255,255,0
"""

# Stands in for the desktop's opener of links (xdg-open): notes the desktop it
# was started on and the link it was given, beside itself.
LINK_OPENER = """#!/bin/sh
printf '%s\\n%s\\n' "${XDG_CURRENT_DESKTOP-}" "$1" > "$0.opened.part"
mv "$0.opened.part" "$0.opened"
"""


def write_desktop_settings(folder):
    (folder / "gtk-3.0").mkdir(parents=True)
    (folder / "gtk-3.0" / "settings.ini").write_text(GTK_SETTINGS)
    (folder / "kdeglobals").write_text(KDE_SETTINGS)


def write_link_opener(folder):
    folder.mkdir()
    opener = folder / "xdg-open"
    opener.write_text(LINK_OPENER)
    opener.chmod(0o755)


def environment(desktop, settings, programs):
    env = dict(os.environ, XDG_CONFIG_HOME=str(settings), PATH=f"{programs}:{os.environ['PATH']}")
    for name in ("XDG_CURRENT_DESKTOP", "KDE_SESSION_VERSION", "QT_QPA_PLATFORMTHEME"):
        env.pop(name, None)
    return env | DESKTOPS[desktop]


def park_pointer(editor):
    """Puts the pointer over the drawing area, where no hint shows."""
    run("xdotool", "mousemove", "--window", editor.id, 300, 600)


def shoot_file_menu(app, editor, path):
    before = set(app.shown_windows())
    editor.key(f"alt+{FILE_MENU}")
    wait_for("the File menu popped up", lambda: set(app.shown_windows()) - before)
    app.settle()
    run("import", "-window", "root", path)  # the menu is a window of its own over the editor
    run("xdotool", "key", "Escape", "Escape")
    app.settle()


def shoot_colour_dialog(app, editor, path):
    """The colour dialog opened from the Colour button (70 by 70 at (8, 89) on the
    tool panel, below the menu bar) and cancelled."""
    _, _, width, _ = editor.geometry()
    editor.click(width - TOOL_PANEL_WIDTH + 8 + 35, 89 + 35 + 20)
    dialog = app.wait_window("Выбор цвета")
    app.settle()
    dialog.screenshot(path)
    dialog.key("Escape")
    app.wait_gone(dialog)


def shoot_about_window(app, editor, path, opened):
    """The About window; then a click on its author line, which runs the link
    opener. The desktop and the link that the opener noted."""
    editor.key(f"alt+{OPEN}")  # "&О программе"
    about = app.wait_window('О программе "Inkfolio"')
    app.settle()
    about.screenshot(path)
    about.click(100, 166)  # the author line, 345 by 23 at (8, 155)
    wait_for("the link opener started", opened.exists)
    about.key("Return")
    app.wait_gone(about)
    desktop, link = opened.read_text().splitlines()
    opened.unlink()
    return desktop, link


def shoot(desktop, settings, programs, folder):
    """The pictures taken on desktop, and what the program wrote on its standard error."""
    paths = {shot: folder / f"{desktop} {shot}.png" for shot in SHOTS}
    errors = folder / f"{desktop} stderr.txt"
    env = environment(desktop, settings, programs)
    with open(errors, "w") as error_file, App(env=env, stderr=error_file) as app:
        _, editor = open_editor(app)
        park_pointer(editor)
        app.settle()
        shoot_file_menu(app, editor, paths["file menu"])
        shoot_colour_dialog(app, editor, paths["colour dialog"])
        park_pointer(editor)
        opened = programs / "xdg-open.opened"
        seen, link = shoot_about_window(app, editor, paths["about window"], opened)
        expected = env.get("XDG_CURRENT_DESKTOP", "")
        assert seen == expected, f"on {desktop} the link opener was started on {seen!r}"
        assert link.startswith("mailto:"), f"on {desktop} the author line opened {link}"
        app.menu(editor, FILE_MENU, EXIT)
        status = app.wait_exit()
        assert status == 0, f"on {desktop} the program ended with status {status}"
    return paths, errors.read_text()


def differing_pixels(first, second):
    """The number of pixels in which two pictures of the same size differ."""
    answer = subprocess.run(
        ["compare", "-metric", "AE", first, second, "null:"], capture_output=True, text=True
    )
    if answer.returncode == 2:  # sizes differ, or no picture
        raise AssertionError(f"compare {first} {second}: {answer.stderr}")
    return answer.stderr.split()[0]


with tempfile.TemporaryDirectory() as work:
    work = Path(work)
    settings, programs = work / "settings", work / "programs"
    write_desktop_settings(settings)
    write_link_opener(programs)
    taken = {}
    for desktop in DESKTOPS:
        taken[desktop], errors = shoot(desktop, settings, programs, work)
        assert errors == "", f"on {desktop} the program wrote on standard error:\n{errors}"
    reference = taken["no desktop"]
    for desktop in list(DESKTOPS)[1:]:
        for shot in SHOTS:
            pixels = differing_pixels(reference[shot], taken[desktop][shot])
            assert pixels == "0", f"the {shot} on {desktop}: {pixels} pixels differ"
print("platform_theme: passed")
