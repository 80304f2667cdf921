#!/usr/bin/env bash
# Usage: with-display.sh COMMAND [ARG...]
# Runs COMMAND on a private headless X display (Xvfb, 1920x1080, 24 bits) with the
# openbox window manager, which maximising and click-to-focus need, then stops both
# and returns COMMAND's status. Each run takes a free display number of its own, so
# runs may go in parallel.
set -euo pipefail

if (($# == 0)); then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")
pids=()

# Stops the processes started so far, newest first.
stop_processes() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        { kill "${pids[i]}" && wait "${pids[i]}"; } 2>/dev/null || true
    done
    pids=()
}

stop_all() {
    stop_processes
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# Starts a process that gets killed should this script die without cleaning up
# (a test runner's timeout may kill it outright).
spawn() {
    setpriv --pdeathsig KILL "$@" &
    pids+=($!)
}

# Waits up to ten seconds for CONDITION, giving up early if process PID has gone.
wait_until() {
    local pid=$1 tries
    shift
    for ((tries = 0; tries < 500; tries++)); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

# Starts Xvfb and openbox on a free display; fails, saying why, when either does
# not come up.
start_display() {
    # Xvfb picks a free display and writes its number once it accepts clients; its
    # output goes to a log, since a test runner waits until our output is closed.
    spawn Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp \
        3>"$work/display" >"$work/Xvfb.log" 2>&1
    display_written() { read -r number <"$work/display"; }
    wait_until "${pids[-1]}" display_written || { report Xvfb && return 1; }
    export DISPLAY=":$number"
    # A private configuration folder keeps the user's own openbox settings out.
    XDG_CONFIG_HOME="$work" spawn openbox --sm-disable >"$work/openbox.log" 2>&1
    wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_until "${pids[-1]}" wm_announced || { report openbox && return 1; }
}

report() {
    echo "with-display.sh: $1 did not start:" >&2
    cat "$work/$1.log" >&2
}

# With several runs starting and stopping at once, openbox now and then finds no
# server on the display that Xvfb has just announced: start both again.
for attempt in 1 2 3; do
    start_display && break
    stop_processes
    ((attempt < 3)) || exit 1
    echo "with-display.sh: starting again" >&2
done

# Qt must talk to this X server, not to an offscreen platform chosen outside,
# and keeps its runtime files apart from those of other runs.
unset QT_QPA_PLATFORM
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
# Started in the background so that a TERM reaches our trap at once.
setpriv --pdeathsig TERM "$@" <&0 &
pids+=($!)
status=0
wait "${pids[-1]}" || status=$?
unset 'pids[-1]'
exit "$status"
