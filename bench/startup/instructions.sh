#!/bin/bash
# SPDX-License-Identifier: MIT
# Processor instructions from process start to the first window mapped, counted by
# callgrind, of the floor (Floor.cpp), the build's Inkfolio and, where the package is
# installed, its /usr/bin/inkfolio (INSTALLED names another), on a private X server
# with a window manager (tests/e2e/with-display.sh). Unlike times, the counts hardly
# move with the machine's other work, so a change of a few hundred thousand shows.
#
#   bench/startup/instructions.sh [BUILD_DIR]    (default: build-release)
#
# Each program runs under valgrind until its window is mapped and one more second,
# for its first paint; then its counts are dumped and it is ended. Prints the count of
# each and its ratio to the floor, the dynamic loader's share and the costliest callees of
# the program's main. Then the same from a click on the first window to the second
# window mapped and two seconds more, of the floor that opens a maximised window with a
# line of text (EditorFloor.cpp) and of Inkfolio, whose click opens the editor, with the
# costliest steps of that time.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$(dirname "$here")")
build=$(cd "${1:-$root/build-release}" && pwd)
list=$build/bench/startup/programs.txt
if [[ ! -f $list ]]; then
    echo "no $list: build $build first" >&2
    exit 1
fi
if ! command -v valgrind >/dev/null; then
    echo "valgrind is not installed" >&2
    exit 1
fi
if [[ -z ${INKFOLIO_ON_BENCH_DISPLAY:-} ]]; then
    INKFOLIO_ON_BENCH_DISPLAY=1 exec "$root/tests/e2e/with-display.sh" "$0" "$build"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Waits up to a minute for a window of process PID other than those in BESIDES to be shown;
# prints it.
shown_window() {
    local window tries
    for ((tries = 0; tries < 600; tries++)); do
        for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
            if [[ " ${*:2} " != *" $window "* ]]; then
                echo "$window"
                return
            fi
        done
        sleep 0.1
    done
    return 1
}

# Prints the instructions that PROGRAM runs up to its first window mapped and painted,
# or with CLICK set, from a click on that window to its next window mapped and painted.
count() {
    local out=$work/$1.out pid window
    valgrind --tool=callgrind --callgrind-out-file="$out" "$2" >/dev/null 2>"$work/$1.log" &
    pid=$!
    if ! window=$(shown_window "$pid"); then
        kill "$pid"
        echo "$1: no window within 60 s" >&2
        return 1
    fi
    sleep 1
    if [[ -n ${CLICK:-} ]]; then
        callgrind_control --zero "$pid" >/dev/null 2>&1
        xdotool mousemove --window "$window" 212 200 click 1
        if ! shown_window "$pid" "$window" >/dev/null; then
            kill "$pid"
            echo "$1: no window on a click within 60 s" >&2
            return 1
        fi
        sleep 2
    fi
    callgrind_control --dump "$pid" >/dev/null 2>&1
    timeout 30 bash -c "until [[ -s '$out.1' ]]; do sleep 0.1; done"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    sed -n 's/^summary: //p' "$out.1"
}

programs=("Floor=$(sed -n 's/^Floor=//p' "$list")" "Inkfolio=$(sed -n 's/^Inkfolio=//p' "$list")")
installed=${INSTALLED:-/usr/bin/inkfolio}
if [[ -x $installed ]]; then
    programs+=("Installed=$installed")
fi
# Prints each NAME=PROGRAM's count and its ratio to the first one's.
compare() {
    local program name instructions floorCount=
    for program in "$@"; do
        name=${program%%=*}
        instructions=$(count "$name" "${program#*=}")
        floorCount=${floorCount:-$instructions}
        awk -v name="$name" -v n="$instructions" -v floor="$floorCount" \
            'BEGIN { printf "%-18s %12d  %.3fx\n", name, n, n / floor }'
        if [[ -n ${CLICK:-} ]]; then
            # The costliest functions of the time, their callees included.
            callgrind_annotate --inclusive=yes "$work/$name.out.1" 2>/dev/null |
                awk '/PROGRAM TOTALS/ { found = 1; next } found && /[0-9] \(/ && ++shown <= 12' |
                sed -E 's/ \[[^]]*\]$//; s/^/    /'
            continue
        fi
        # The dynamic loader's share (loading and binding the libraries), then main's callees.
        callgrind_annotate --inclusive=yes --tree=calling "$work/$name.out.1" 2>/dev/null |
            awk '/\* .*rtld.c:_dl_start \[/ { print "    " $1 " the dynamic loader" }
                 /\* .*:main \[/ { found = 1; next } found && /^$/ { found = 0 }
                 found && ++shown <= 8 { print "    " $0 }' |
            sed -E 's/ \( *[0-9.]+%\)  >   / /; s/ \[[^]]*\]$//'
    done
}

echo "Start to the first window mapped and painted"
compare "${programs[@]}"
echo
echo "Click on the first window to the next one mapped and painted"
CLICK=1 compare "Floor-editor-text=$(sed -n 's/^Floor-editor-text=//p' "$build/bench/startup/editor-programs.txt")" \
    "${programs[@]:1}"
