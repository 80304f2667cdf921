# SPDX-License-Identifier: MIT
"""Fails when an include reaches outside what its folder may include.

Usage: check_layers.py SOURCE_ROOT QT_HEADER_DIR

The rules are the table under "The rule of each layer" in ARCHITECTURE.md: for
each folder, the folders it may include besides its own (in backticks, a folder
naming everything inside it) and the Qt modules it may use. A file keeps the
rules of the deepest folder of the table that holds it. Includes name their
folder from the source root, so each rule is a look at the include lines; Qt's
headers are known by the module folder of QT_HEADER_DIR that holds them.
Besides the table, the BMP codec's insides are included only from its folder.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
TABLE_HEADING = "## The rule of each layer"
ROW = re.compile(r"^\|(.*)\|(.*)\|(.*)\|\s*$")
NAMED = re.compile(r"`([^`]+)`")
PRIVATE_FOLDERS = {"platform/bmp/": "platform/bmp/BmpCodec.h"}


def read_rules(architecture):
    """{folder: (folders it may include, Qt modules it may use)} from the table."""
    text = architecture.partition(TABLE_HEADING)[2]
    rules = {}
    for line in text.splitlines():
        if rules and not line.startswith("|"):
            break
        row = ROW.match(line)
        if not row or not NAMED.search(row[1]):
            continue
        folder = NAMED.search(row[1])[1]
        folders = [name for name in NAMED.findall(row[2]) if name.endswith("/")]
        rules[folder] = (folders, NAMED.findall(row[3]))
    if not rules:
        sys.exit(f'no table under "{TABLE_HEADING}"')
    return rules


def qt_modules(header_dir):
    """{header name: Qt module} for every module folder in header_dir."""
    modules = {}
    for module in sorted(pathlib.Path(header_dir).glob("Qt*")):
        for header in module.iterdir():
            modules.setdefault(header.name, module.name)
            modules.setdefault(f"{module.name}/{header.name}", module.name)
    if "QWidget" not in modules:
        sys.exit(f"no Qt headers in {header_dir}")
    return modules


def folder_of(path, rules):
    """The deepest folder of the table that holds path, or None."""
    holders = [folder for folder in rules if path.startswith(folder)]
    return max(holders, key=len) if holders else None


def violations(path, includes, rules, modules):
    """What the file at path (relative to the root) includes against the rules, for
    includes given as (bracket, name) pairs."""
    own = folder_of(path, rules)
    if own is None:
        return []
    folders, qt = rules[own]
    found = []
    for bracket, name in includes:
        if bracket == "<":
            module = modules.get(name)
            if module and module not in qt:
                found.append(f"{own} uses no {module}: {name}")
            continue
        reached = folder_of(name, rules)
        if reached and reached != own and not name.startswith(tuple(folders)):
            found.append(f"{own} may not include {reached}: {name}")
        for folder, public in PRIVATE_FOLDERS.items():
            if name.startswith(folder) and name != public and not path.startswith(folder):
                found.append(f"only {public} is seen from outside {folder}: {name}")
    return found


def main(root, header_dir):
    root = pathlib.Path(root)
    rules = read_rules((root / "ARCHITECTURE.md").read_text(encoding="utf-8"))
    modules = qt_modules(header_dir)
    failures = []
    tops = sorted({folder.split("/")[0] for folder in rules})
    for file in sorted(file for top in tops for file in (root / top).rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        path = file.relative_to(root).as_posix()
        includes = INCLUDE.findall(file.read_text(encoding="utf-8"))
        failures += [f"{path}: {v}" for v in violations(path, includes, rules, modules)]
    print("\n".join(failures) or "every include keeps to its layer")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
