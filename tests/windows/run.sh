#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: tests/windows/run.sh WINDOWS_BUILD INSTALLER LINUX_PROGRAM
# Runs the Windows build's unit tests under Wine, then tries the installer end to
# end under Wine on a private display and CUPS scheduler, against LINUX_PROGRAM
# for the drawing it should save, and for each install mode, over itself, over an
# older version and over a running copy. JOBS (default: the number of processors)
# limits parallel tests.
#
# The installer's tests run as an ordinary user, as a Windows user without
# administrator rights meets the program: as nobody when this runs as root, with
# a home folder of that user's own holding its Wine prefixes, its display's and
# its scheduler's files. Their display answers that user alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 installer=$(realpath "$2") linux_program=$(realpath "$3")
# Each failing check of the tests under Wine leaves a screenshot there.
screenshots=$(realpath "$build")/screenshots
mkdir -p "$screenshots"
export INKFOLIO_SCREENSHOTS=$screenshots
status=0
ctest --test-dir "$build" -L windows --output-on-failure -j "${JOBS:-$(nproc)}" || status=1

as_user=()
nobody=(setpriv --reuid nobody --regid nogroup --clear-groups)
# A clone in a folder closed to others (under /root) keeps nobody out of the tests and the
# builds: the tests then run as root, and say so.
if ((EUID == 0)) && ! "${nobody[@]}" test -r "$here/installed_under_wine.py" -a -r "$installer" \
    -a -x "$linux_program" -a -r "$here/../../packaging/windows/inkfolio.nsi"; then
    echo "tests/windows/run.sh: user nobody cannot read this clone or its builds;" \
        "the installer's tests run as root"
elif ((EUID == 0)); then
    home=$(mktemp -d "${TMPDIR:-/tmp}/inkfolio-wine.XXXXXX")
    trap 'rm -rf "$home"' EXIT
    chown nobody:nogroup "$home" "$screenshots"
    as_user=("${nobody[@]}"
        env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME HOME="$home" TMPDIR="$home")
fi
# An X server without a key of its own lets every local user in.
# shellcheck disable=SC2016 # expanded by that shell
own_display=(sh -c 'xhost "+si:localuser:$(id -un)" >/dev/null && xhost -local: >/dev/null &&
    exec "$@"' sh)

echo "=== the installer under Wine"
# The Linux program that it compares with runs in the C locale; Wine gets a Russian one
# from the test itself.
LC_ALL=C.UTF-8 INKFOLIO_BIN=$linux_program INKFOLIO_MAIL_HANDLER=$(realpath "$build/mail_handler.exe") \
    INKFOLIO_RESIZE_WINDOW=$(realpath "$build/resize_window.exe") \
    "${as_user[@]}" "$here/../e2e/with-display.sh" "${own_display[@]}" \
    "$here/../print/with-cups.sh" --no-queue python3 "$here/installed_under_wine.py" "$installer" ||
    status=1
echo "=== installing, upgrading and uninstalling under Wine"
LC_ALL=C.UTF-8 "${as_user[@]}" "$here/../e2e/with-display.sh" "${own_display[@]}" \
    python3 "$here/installer_under_wine.py" "$installer" || status=1
exit "$status"
