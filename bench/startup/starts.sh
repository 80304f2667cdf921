#!/bin/bash
# SPDX-License-Identifier: MIT
# Starts the build's Inkfolio (or PROGRAM) STARTS times in a row (default 1000) on a
# private X server with a window manager (tests/e2e/with-display.sh; DESKTOP names
# another than openbox) and counts the starts whose title window is not mapped and
# painted within 5 s; tells where each such start waits, and prints the spread of
# the times from start to painted.
#
#   bench/startup/starts.sh [BUILD_DIR] [PROGRAM]    (default: build-release, its Inkfolio)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
build=$(cd "${1:-$root/build-release}" && pwd)
program=${2:-$build/app/inkfolio}
if [[ ! -x $build/bench/startup/bench_startup ]]; then
    echo "no bench_startup in $build: build it first" >&2
    exit 1
fi
exec "$root/tests/e2e/with-display.sh" --desktop "${DESKTOP:-openbox}" \
    "$build/bench/startup/bench_startup" --starts "${STARTS:-1000}" "$(basename "$program")=$program"
