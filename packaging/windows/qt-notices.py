#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Usage: qt-notices.py QTBASE_SOURCE OUT

Writes the notices of the third-party code that Qt's own attribution files name
in the parts of qtbase that the Windows build compiles in, each with its
copyright and licence text, for the installer's licence file."""
import json
import pathlib
import sys

# Folders whose code a static Windows build of Core, Gui, Widgets and
# PrintSupport without network, D-Bus, tests or other platforms leaves out.
LEFT_OUT = {"android", "wasm", "xcb", "gradle", "libpsl", "freetype", "forkfd", "pixman",
            "VulkanMemoryAllocator", "md4", "cocoa", "network", "testlib", "dbus", "vulkan",
            "gradientgen", "kwin", "extra-cmake-modules"}


def entries(path):
    data = json.loads(path.read_text(encoding="utf-8"), strict=False)
    return data if isinstance(data, list) else [data]


def main(source, out):
    source = pathlib.Path(source)
    notices = []
    for path in sorted(source.glob("**/qt_attribution.json")):
        parts = set(path.relative_to(source).parts)
        if parts & (LEFT_OUT | {"tests", "examples"}):
            continue
        for entry in entries(path):
            if "License" not in entry:
                continue
            text = [f"{entry['Name']} {entry.get('Version', '')}".rstrip(),
                    f"Licence: {entry['License']}"]
            if entry.get("Copyright"):
                text.append(entry["Copyright"].strip())
            for name in str(entry.get("LicenseFile", "")).split():
                licence = path.parent / name
                if licence.is_file():
                    text.append(licence.read_text(encoding="utf-8", errors="replace").strip())
            notices.append("\n\n".join(text))
    pathlib.Path(out).write_text(("\n\n" + "-" * 72 + "\n\n").join(notices) + "\n",
                                 encoding="utf-8")


if __name__ == "__main__":
    main(*sys.argv[1:])
