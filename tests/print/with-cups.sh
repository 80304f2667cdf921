#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs a command against a private CUPS scheduler: its own folder, reachable
# only through a socket that only the user running this script can reach, stopped
# and removed afterwards.
#
# usage: with-cups.sh [--no-queue] [--] COMMAND [ARG...]
#
# Unless --no-queue is given, the scheduler has one queue, "inkfolio-test", set
# as its default: a colour printer of 600 dots per inch (passthrough.ppd) that
# writes each job's PDF to $INKFOLIO_PRINT_OUT, overwriting the previous one.
#
# The command gets:
#   CUPS_SERVER         the scheduler's socket (every CUPS client obeys it)
#   INKFOLIO_CUPS_DIR   the scheduler's folder; the PPDs beside this script are
#                       there, for queues the command adds itself with lpadmin
#   INKFOLIO_PRINT_OUT  the file the default queue writes
#   INKFOLIO_CUPSD_PID  the scheduler's process, for tests that stop it (it is
#                       continued before it is ended)
#   HOME                an empty folder of its own (no ~/.cups/lpoptions)
# PRINTER and LPDEST are unset, and CUPS_SERVERROOT points to an empty folder
# so that the system's client.conf and lpoptions cannot name another default.
#
# Exit status: the command's, or 125 when the scheduler could not be set up.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
queue=inkfolio-test
with_queue=1
# Seconds the scheduler may take to answer once started, lpadmin to be answered,
# and the scheduler to end once asked.
readonly start_timeout=30 admin_timeout=30 stop_timeout=5

usage() {
    echo "usage: $(basename "$0") [--no-queue] [--] COMMAND [ARG...]" >&2
    exit 125
}

while [ $# -gt 0 ]; do
    case $1 in
    --no-queue) with_queue=0; shift ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || usage

dir=$(mktemp -d "${TMPDIR:-/tmp}/inkfolio-cups.XXXXXX")
cupsd_pid=

# Ends the scheduler, outright once it has had stop_timeout seconds to end.
stop_scheduler() {
    local killer
    # A stopped scheduler would hold its TERM until continued.
    kill -CONT "$cupsd_pid" 2>/dev/null || true
    kill "$cupsd_pid" 2>/dev/null || return 0
    # The sleep left behind once the killer is killed keeps none of our output open,
    # which a test runner would wait for.
    { sleep "$stop_timeout" >/dev/null 2>&1 && kill -KILL "$cupsd_pid" 2>/dev/null &&
        echo "with-cups.sh: cupsd did not end within $stop_timeout seconds; killed" >&2; } &
    killer=$!
    wait "$cupsd_pid" 2>/dev/null || true
    kill "$killer" 2>/dev/null || true
}

cleanup() {
    if [ -n "$cupsd_pid" ]; then
        stop_scheduler
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "with-cups.sh: $*" >&2
    if [ -s "$dir/log/error_log" ]; then
        tail -n 20 "$dir/log/error_log" >&2
    fi
    exit 125
}

write_config() {
    mkdir -p "$dir/spool" "$dir/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/ssl" \
        "$dir/client" "$dir/home"
    # The scheduler opens its own folder to everyone as it starts; the socket's
    # folder it leaves alone.
    mkdir -m 700 "$dir/socket"
    cp "$here"/*.ppd "$dir/"
    # Every file the scheduler writes stays inside the folder (Printcap too,
    # which would otherwise go under /run).
    cat >"$dir/cups-files.conf" <<EOF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerKeychain $dir/ssl
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
EOF
    # No network listener, no browsing, no web interface; anyone who can
    # reach the socket may do anything and see every job's attributes.
    cat >"$dir/cupsd.conf" <<EOF
Listen $dir/socket/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultShared No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateValues none
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

start_scheduler() {
    /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null &
    cupsd_pid=$!
    local deadline=$((SECONDS + start_timeout))
    until [ "$(LC_ALL=C timeout 5 lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
        kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd stopped at start-up"
        [ "$SECONDS" -lt "$deadline" ] || fail "cupsd did not answer within $start_timeout seconds"
        sleep 0.05
    done
    # The filters, which run as CUPS's own user, write their files here; the
    # scheduler makes the folder its own as it starts.
    chmod 1777 "$dir/tmp"
}

# lpadmin warns that PPD drivers are deprecated; show its output only on failure.
admin() {
    local output status=0
    output=$(timeout "$admin_timeout" lpadmin "$@" 2>&1) || status=$?
    case $status in
    0) ;;
    124) fail "cupsd did not answer lpadmin $* within $admin_timeout seconds" ;;
    *) fail "lpadmin $*: $output" ;;
    esac
}

write_config
unset PRINTER LPDEST
export CUPS_SERVER="$dir/socket/cups.sock" CUPS_SERVERROOT="$dir/client" HOME="$dir/home"
export INKFOLIO_CUPS_DIR="$dir" INKFOLIO_PRINT_OUT="$dir/out.pdf"
start_scheduler
export INKFOLIO_CUPSD_PID="$cupsd_pid"
if [ "$with_queue" = 1 ]; then
    admin -p "$queue" -E -v "file:$INKFOLIO_PRINT_OUT" -P "$dir/passthrough.ppd"
    admin -d "$queue"
fi

status=0
"$@" || status=$?
exit "$status"
