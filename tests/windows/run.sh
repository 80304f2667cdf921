#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: tests/windows/run.sh WINDOWS_BUILD INSTALLER LINUX_PROGRAM
# Runs the Windows build's unit tests under Wine, then tries the installer end to
# end under Wine on a private display and CUPS scheduler, against LINUX_PROGRAM
# for the drawing it should save, and for each install mode, over itself, over an
# older version and over a running copy. JOBS (default: the number of processors)
# limits parallel tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 installer=$(realpath "$2") linux_program=$(realpath "$3")
status=0
ctest --test-dir "$build" -L windows --output-on-failure -j "${JOBS:-$(nproc)}" || status=1
echo "=== the installer under Wine"
# The Linux program that it compares with runs in the C locale; Wine gets a Russian one
# from the test itself.
LC_ALL=C.UTF-8 INKFOLIO_BIN=$linux_program INKFOLIO_MAIL_HANDLER=$(realpath "$build/mail_handler.exe") \
    "$here/../e2e/with-display.sh" \
    "$here/../print/with-cups.sh" --no-queue python3 "$here/installed_under_wine.py" "$installer" || status=1
echo "=== installing, upgrading and uninstalling under Wine"
LC_ALL=C.UTF-8 "$here/../e2e/with-display.sh" python3 "$here/installer_under_wine.py" "$installer" ||
    status=1
exit "$status"
