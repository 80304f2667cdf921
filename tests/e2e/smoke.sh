#!/usr/bin/env bash
# The program shows its main window and ends with status 0 when that window is closed.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

start_app
window=$(wait_for_window Inkfolio)
close_window "$window"
wait_for_exit "$APP_PID" 5
