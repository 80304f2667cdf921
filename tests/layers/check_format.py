# SPDX-License-Identifier: MIT
"""Fails when a C++ file differs from what clang-format makes of it.

Usage: check_format.py SOURCE_ROOT CLANG_FORMAT

The files are the ones git tracks in a checkout, and every .h and .cpp outside
the build folders where there is no git.
"""
import pathlib
import subprocess
import sys

SUFFIXES = (".h", ".cpp")


def git_files(root):
    """The C++ files git lists, or None where the root is no checkout git will read."""
    try:
        listing = subprocess.run(
            ["git", "-C", str(root), "ls-files", "-z", "--", "*.h", "*.cpp"],
            capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return [root / name for name in listing.decode().split("\0") if name]


def tree_files(root):
    return [path for path in root.rglob("*")
            if path.suffix in SUFFIXES
            and not any(part.startswith(("build", "."))
                        for part in path.relative_to(root).parts[:1])]


def main(root, clang_format):
    root = pathlib.Path(root).resolve()
    listed = git_files(root)
    # A file deleted in the working tree but not yet in git's index is no longer there to check.
    files = sorted(path for path in (tree_files(root) if listed is None else listed)
                   if path.is_file())
    if not files:
        sys.exit(f"no C++ files under {root}")
    try:
        result = subprocess.run([clang_format, "--dry-run", "--Werror",
                                 *(str(path.relative_to(root)) for path in files)], cwd=root)
    except OSError as error:
        sys.exit(f"{clang_format}: {error.strerror} (Debian's clang-format package has it)")
    if result.returncode == 0:
        print(f"{len(files)} files match .clang-format")
    return result.returncode


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
