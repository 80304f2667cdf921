# Helpers for the end-to-end scripts, which run under with-display.sh with
# INKFOLIO_BIN naming the program. Source it: . "$(dirname "$0")/lib.sh"
# Window coordinates are relative to the window's client area.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts the program in the background as APP_PID; it is killed when the script
# ends early, so a failed check leaves nothing running.
start_app() {
    "${INKFOLIO_BIN:?names the program under test}" &
    APP_PID=$!
    trap 'kill "$APP_PID" 2>/dev/null || true' EXIT
}

window_is_mapped() {
    [[ $(xwininfo -id "$1" 2>/dev/null) == *"Map State: IsViewable"* ]]
}

# Prints the id of a shown window titled exactly TITLE, waiting up to TIMEOUT
# seconds (default 10). xdotool can report a window that is gone a moment later,
# so every candidate is checked again before it is taken.
wait_for_window() {
    local title=$1 deadline=$((SECONDS + ${2:-10})) id
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
            if window_is_mapped "$id"; then
                echo "$id"
                return
            fi
        done
        sleep 0.05
    done
    fail "no window titled \"$title\" shown within ${2:-10} s"
}

# Clicks button BUTTON (default 1, the left one) at X Y of window WIN.
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.03 click "${4:-1}"
}

# Drags with the left button through the points X1 Y1 X2 Y2 ... of window WIN:
# pressed at the first, released at the last. Qt merges pointer moves that come
# back to back, so each move is followed by a pause.
drag() {
    local win=$1 args
    args=(mousemove --window "$win" "$2" "$3" sleep 0.03 mousedown 1)
    shift 3
    while (($# >= 2)); do
        args+=(sleep 0.03 mousemove --window "$win" "$1" "$2")
        shift 2
    done
    xdotool "${args[@]}" sleep 0.03 mouseup 1
}

# Closes window WIN as a user does with Alt+F4, which openbox turns into a
# polite close request.
close_window() {
    xdotool windowactivate --sync "$1" key alt+F4
}

# Saves the whole screen to FILE (PNG when the name ends in .png).
screenshot() {
    import -window root "$1"
}

# Waits up to TIMEOUT seconds (default 5) for the background process PID to end,
# and fails unless it ends with status 0.
wait_for_exit() {
    local pid=$1 tries status=0
    for ((tries = 0; tries < ${2:-5} * 20; tries++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" || status=$?
            ((status == 0)) || fail "process $pid ended with status $status"
            return
        fi
        sleep 0.05
    done
    fail "process $pid still running after ${2:-5} s"
}
