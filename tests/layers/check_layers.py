"""Fails when an include reaches across a layer.

Usage: check_layers.py SOURCE_ROOT QTWIDGETS_HEADER_DIR

Includes name their folder from the source root, so each rule is a look at
the include lines: the platform reaches no program code, the drawing logic
knows no widgets, the About window knows only the platform, only the
program's entry reaches app/, and the BMP codec shows only its public header.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
PROGRAM_CODE = ("editor/", "about/", "app/")


def violations(path, includes, widget_headers):
    """The rules that the file at PATH (relative to the root) breaks."""
    found = []
    for name in includes:
        if path.startswith("platform/") and name.startswith(PROGRAM_CODE):
            found.append(f"the platform includes program code: {name}")
        if path.startswith("editor/logic/"):
            if name.startswith("editor/window/"):
                found.append(f"the drawing logic includes the window: {name}")
            if name.startswith("QtWidgets/") or name in widget_headers:
                found.append(f"the drawing logic includes QtWidgets: {name}")
        if path.startswith("about/") and name.startswith(("editor/", "app/")):
            found.append(f"the About window includes more than the platform: {name}")
        if path.startswith("editor/") and name.startswith("app/"):
            found.append(f"the editor includes the program's entry: {name}")
        if (name.startswith("platform/bmp/") and name != "platform/bmp/BmpCodec.h"
                and not path.startswith("platform/bmp/")):
            found.append(f"the BMP codec's insides are included: {name}")
    return found


def main(root, widgets_dir):
    root = pathlib.Path(root)
    widget_headers = {p.name for p in pathlib.Path(widgets_dir).iterdir() if p.is_file()}
    if not widget_headers:
        sys.exit(f"no QtWidgets headers in {widgets_dir}")
    failures = []
    for folder in ("platform", "editor", "about", "app", "tools", "bench", "fuzz", "tests"):
        for file in sorted((root / folder).rglob("*")):
            if file.suffix not in (".h", ".cpp"):
                continue
            path = file.relative_to(root).as_posix()
            includes = INCLUDE.findall(file.read_text(encoding="utf-8"))
            failures += [f"{path}: {v}" for v in violations(path, includes, widget_headers)]
    print("\n".join(failures) or "every include keeps to its layer")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
