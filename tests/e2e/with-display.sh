#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: with-display.sh [--desktop DESKTOP] [--screen WIDTHxHEIGHT] COMMAND [ARG...]
# Runs COMMAND on a private headless display (1920x1080 unless --screen says otherwise) with a
# window manager, which maximising and click-to-focus need, then stops them and returns
# COMMAND's status.
# DESKTOP (openbox unless given) is one of
#   openbox, fluxbox, icewm, xfwm4, mutter, kwin   an X server (Xvfb, 24 bits) with that
#                                                  window manager, with its own defaults
#   mutter-wayland                                 GNOME's compositor as a headless Wayland
#                                                  session, with Xwayland beside it
# COMMAND gets DISPLAY, and WAYLAND_DISPLAY in a Wayland session, and INKFOLIO_DESKTOP set
# to DESKTOP. Each run takes a free display number of its own, so runs may go in parallel.
set -euo pipefail

desktop=openbox
screen=1920x1080
while [[ ${1-} == --desktop || ${1-} == --screen ]]; do
    declare "${1#--}=${2:?"$0: $1 needs a value"}"
    shift 2
done
if (($# == 0)); then
    echo "usage: $0 [--desktop DESKTOP] [--screen WIDTHxHEIGHT] COMMAND [ARG...]" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")
pids=()

# Asks process PID to end and waits for it, ending it outright after five seconds: a window
# manager that takes the request between two looks at its signals (fluxbox) sleeps on until
# its next X event, which never comes.
stop_process() {
    local pid=$1 killer
    kill "$pid" 2>/dev/null || return 0
    # Its output is not the test's, so that the test runner does not wait for it.
    { sleep 5 && kill -KILL "$pid"; } >/dev/null 2>&1 &
    killer=$!
    wait "$pid" 2>/dev/null || true
    kill "$killer" 2>/dev/null || true
}

# Stops the processes started so far, newest first.
stop_processes() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop_process "${pids[i]}"
    done
    pids=()
}

stop_all() {
    stop_processes
    # The services that a session bus started leave once it has gone, and may still
    # be writing their settings here meanwhile.
    local tries
    for ((tries = 0; tries < 50; tries++)); do
        rm -rf "$work" 2>/dev/null && return
        sleep 0.05
    done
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

# Waits up to twenty seconds for CONDITION, giving up early if process PID has gone.
wait_until() {
    local pid=$1 tries
    shift
    for ((tries = 0; tries < 1000; tries++)); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.02
    done
    return 1
}

wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Shows a probe window and waits a second for the window manager to take it (WM_STATE).
probe_framed() {
    local probe window tries framed=1
    xmessage -title with-display-probe probe >/dev/null 2>&1 &
    probe=$!
    for ((tries = 0; tries < 50 && framed != 0; tries++)); do
        sleep 0.02
        window=$(xdotool search --name '^with-display-probe$' 2>/dev/null | head -n 1)
        [[ -n $window ]] && xprop -id "$window" WM_STATE 2>/dev/null | grep -q 'window state'
        framed=$?
    done
    kill "$probe" 2>/dev/null
    wait "$probe" 2>/dev/null
    return "$framed"
}

# A window manager may announce itself a moment before it takes the windows that ask to be
# shown, and a window that asks meanwhile is never shown (openbox lost the first program's
# window in about one start of three): the display is ready once a probe window is framed.
wm_frames_windows() {
    local tries
    for ((tries = 0; tries < 20; tries++)); do
        probe_framed && return 0
        kill -0 "$1" 2>/dev/null || return 1
    done
    return 1
}

# The desktops and the services their session bus starts keep their settings and caches in
# private folders, so the user's own stay out and each starts as a new user finds it.
private_home=(env HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
    XDG_DATA_HOME="$work/data")

# The desktops that talk to a session bus (xfwm4, mutter, KWin) get one of their own.
start_session_bus() {
    spawn "${private_home[@]}" dbus-daemon --session --nofork --print-address=3 3>"$work/bus" \
        >"$work/bus.log" 2>&1
    bus_written() { read -r DBUS_SESSION_BUS_ADDRESS <"$work/bus"; } 2>/dev/null
    wait_until "${pids[-1]}" bus_written || { report bus && return 1; }
    export DBUS_SESSION_BUS_ADDRESS
}

start_window_manager() {
    local -a command
    case $desktop in
    openbox) command=(openbox --sm-disable) ;;
    fluxbox | icewm) command=("$desktop") ;;
    xfwm4) command=(xfwm4 --sm-client-disable) ;;
    mutter) command=(mutter --x11 --replace --sm-disable) ;;
    kwin) command=(kwin_x11 --replace) ;;
    *) echo "$0: no desktop named $desktop" >&2 && exit 2 ;;
    esac
    spawn "${private_home[@]}" "${command[@]}" >"$work/$desktop.log" 2>&1
    wait_until "${pids[-1]}" wm_announced || { report "$desktop" && return 1; }
    wm_frames_windows "${pids[-1]}" || { report "$desktop" && return 1; }
    # icewm's task bar takes its strip of the screen a moment after icewm announces itself.
    if [[ $desktop == icewm ]]; then
        wait_until "${pids[-1]}" task_bar_placed || { report "$desktop" && return 1; }
    fi
}

task_bar_placed() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null) || return 1
    [[ $area == *=* && $area != *"= 0, 0, ${screen%x*}, ${screen#*x}"* ]]
}

# Starts Xvfb and the window manager on a free display; fails, saying why, when either does
# not come up.
start_x_display() {
    # Xvfb picks a free display and writes its number once it accepts clients; its
    # output goes to a log, since a test runner waits until our output is closed.
    spawn Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp \
        3>"$work/display" >"$work/Xvfb.log" 2>&1
    display_written() { read -r number <"$work/display"; }
    wait_until "${pids[-1]}" display_written || { report Xvfb && return 1; }
    export DISPLAY=":$number"
    start_window_manager
}

# Starts mutter as a headless Wayland compositor with one virtual monitor; it names its
# Wayland and X displays, and the X display's key, only to the programs it starts, so one of
# them writes them down.
start_wayland_session() {
    local names=$work/session
    # shellcheck disable=SC2016 # expanded by the shell that mutter starts
    local note='echo "$WAYLAND_DISPLAY $DISPLAY $XAUTHORITY" >"$1.new" && mv "$1.new" "$1" &&
        exec setpriv --pdeathsig KILL sleep infinity'
    spawn "${private_home[@]}" mutter --headless --wayland --virtual-monitor "$screen" \
        --sm-disable -- sh -c "$note" sh "$names" >"$work/$desktop.log" 2>&1
    names_written() { read -r wayland x key <"$names"; } 2>/dev/null
    wait_until "${pids[-1]}" names_written || { report "$desktop" && return 1; }
    export WAYLAND_DISPLAY=$wayland DISPLAY=$x XAUTHORITY=$key
    wait_until "${pids[-1]}" wm_announced || { report "$desktop" && return 1; }
}

start_display() {
    case $desktop in
    xfwm4 | mutter | kwin | mutter-wayland) start_session_bus || return 1 ;;
    esac
    case $desktop in
    mutter-wayland) start_wayland_session ;;
    *) start_x_display ;;
    esac
}

report() {
    echo "with-display.sh: $1 did not start:" >&2
    cat "$work/$1.log" >&2
}

mkdir -m 700 "$work/runtime" "$work/config"
# The compositor and the program keep their runtime files apart from those of other runs.
export XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY

# With several runs starting and stopping at once, a window manager now and then finds no
# server on the display that Xvfb has just announced: start both again.
for attempt in 1 2 3; do
    start_display && break
    stop_processes
    ((attempt < 3)) || exit 1
    echo "with-display.sh: starting again" >&2
done

# Qt must talk to this display, not to an offscreen platform chosen outside.
unset QT_QPA_PLATFORM
export INKFOLIO_DESKTOP=$desktop
# Started in the background so that a TERM reaches our trap at once, and in a session of its
# own, so that what it leaves running (a service its own session bus started) ends with it
# rather than keeping the test's output open.
setpriv --pdeathsig TERM setsid "$@" <&0 &
test_pid=$!
pids+=("$test_pid")
status=0
wait "$test_pid" || status=$?
unset 'pids[-1]'
kill -KILL -- "-$test_pid" 2>/dev/null || true
exit "$status"
