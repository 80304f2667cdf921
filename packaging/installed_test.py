# SPDX-License-Identifier: MIT
"""The installed package as a desktop meets it: the menu entry where desktops look
for it, naming an icon of the hicolor theme at every size and a program on the
search path; started as the entry says, the program shows the title window, whose
window class is the entry's StartupWMClass, and closing that window ends it.
Runs under tests/e2e/with-display.sh with tests/e2e on PYTHONPATH."""

import configparser
import os
import shlex
import shutil

from driver import App, run

DATA = "/usr/share"  # in every desktop's search path (XDG_DATA_DIRS)
ENTRY = f"{DATA}/applications/org.example.Inkfolio.desktop"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

parser = configparser.ConfigParser(interpolation=None)
parser.optionxform = str  # keys are case-sensitive
assert parser.read(ENTRY, encoding="utf-8"), f"no menu entry {ENTRY}"
entry = parser["Desktop Entry"]

icons = [f"{DATA}/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png" for size in SIZES]
icons.append(f"{DATA}/icons/hicolor/scalable/apps/{entry['Icon']}.svg")
missing = [icon for icon in icons if not os.path.isfile(icon)]
assert not missing, f"the menu entry's icon is missing: {missing}"

command = shlex.split(entry["Exec"])
program = shutil.which(command[0])
assert program == "/usr/bin/inkfolio", f"the menu entry starts {program}"
assert command == [command[0]], f"the menu entry passes arguments: {entry['Exec']}"

with App(program=program) as app:
    title = app.wait_window("Inkfolio")
    # WM_CLASS(STRING) = "instance", "class"
    window_class = run("xprop", "-id", title.id, "WM_CLASS").split('"')[-2]
    assert window_class == entry["StartupWMClass"], (
        f"the window's class {window_class} is not the entry's {entry['StartupWMClass']}"
    )
    title.close()
    status = app.wait_exit()
    assert status == 0, f"the program ended with status {status}"
print("installed_test: passed")
