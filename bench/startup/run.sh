#!/bin/bash
# Start-up time and resident memory of Inkfolio against the floor program
# (Floor.cpp: a Qt program showing one window), on a private X server of
# 1920x1080 with a window manager (tests/e2e/with-display.sh).
#
#   bench/startup/run.sh [BUILD_DIR]    (default: build-release, as ./run.sh makes it)
#
# Prints the medians of ten runs from process start to the first window mapped,
# with resident memory once that window has settled; then resident memory with
# the editor maximised and drawn on.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
build=$(cd "${1:-$root/build-release}" && pwd)
programs=$build/bench/startup/programs.txt
if [[ ! -f $programs ]]; then
    echo "no $programs: build $build first" >&2
    exit 1
fi

# Runs itself again on a display of its own.
if [[ -z ${INKFOLIO_ON_BENCH_DISPLAY:-} ]]; then
    INKFOLIO_ON_BENCH_DISPLAY=1 exec "$root/tests/e2e/with-display.sh" "$0" "$build"
fi

# Floor=PATH and Inkfolio=PATH, the floor first.
mapfile -t programs <"$programs"
"$build/bench/startup/bench_startup" --runs 10 "${programs[@]}"
echo
python3 -B "$here/memory.py" "${programs[0]#*=}" "${programs[1]#*=}"
