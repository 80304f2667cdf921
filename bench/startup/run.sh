#!/bin/bash
# SPDX-License-Identifier: MIT
# Start-up time and resident memory of Inkfolio against the floor programs
# (Floor.cpp: Qt programs showing one window), on a private X server of
# 1920x1080 with a window manager (tests/e2e/with-display.sh).
#
#   bench/startup/run.sh [BUILD_DIR]    (default: build-release, as ./run.sh makes it)
#
# Prints, for ROUNDS (default 12) interleaved rounds, the time from process start
# to the first window mapped and to its first paint, of the floors (an empty window
# and one showing the title picture), the build's Inkfolio and, where the
# package is installed, its /usr/bin/inkfolio (INSTALLED names another), and any
# NAME=PROGRAM words in PEERS (other drawing programs, say): minimum,
# median and maximum, the median's ratio to both floors, and the round-by-round
# ratios' spread; then the same for the editor's first showing, from the click on
# the title picture to the editor mapped and fully drawn, against a floor that opens
# a maximised window holding three bitmaps and a line of text (and the same without);
# then resident memory with the editor maximised and drawn on, and over Open of
# large pictures. Everything runs on the processors CPUS (default the last
# three), so that other work on the machine disturbs it less.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
build=$(cd "${1:-$root/build-release}" && pwd)
list=$build/bench/startup/programs.txt
if [[ ! -f $list ]]; then
    echo "no $list: build $build first" >&2
    exit 1
fi

# Runs itself again, pinned, on a display of its own.
if [[ -z ${INKFOLIO_ON_BENCH_DISPLAY:-} ]]; then
    last=$(($(nproc) - 1))
    cpus=${CPUS:-$((last >= 3 ? last - 2 : 0))-$last}
    echo "on processors $cpus"
    INKFOLIO_ON_BENCH_DISPLAY=1 exec taskset -c "$cpus" "$root/tests/e2e/with-display.sh" "$0" "$build"
fi

# NAME=PATH a line, the floor first.
mapfile -t programs <"$list"
installed=${INSTALLED:-/usr/bin/inkfolio}
if [[ -x $installed ]]; then
    programs+=("Installed=$installed")
fi
read -r -a peers <<<"${PEERS:-}"
programs+=("${peers[@]}")
"$build/bench/startup/bench_startup" --runs "${ROUNDS:-12}" --floors 2 "${programs[@]}"
echo
mapfile -t editors <"$build/bench/startup/editor-programs.txt"
if [[ -x $installed ]]; then
    editors+=("Installed=$installed")
fi
"$build/bench/startup/bench_startup" --editor --runs "${ROUNDS:-12}" "${editors[@]}"
echo
python3 -B "$here/memory.py" "$(sed -n 's/^Floor=//p' "$list")" "$(sed -n 's/^Inkfolio=//p' "$list")"
