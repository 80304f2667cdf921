#!/bin/bash
# SPDX-License-Identifier: MIT
# The scheduler of with-cups.sh answers the user who started it and no other
# local user: the tests hand it queues and jobs without asking who is there.
# As root, the other user is daemon; as anyone else there is no other user to be.
set -euo pipefail
if ((EUID != 0)); then
    echo "SKIPPED: it needs root to act as another user"
    exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2016 # expanded by the shell inside the scheduler's run
"$here/with-cups.sh" --no-queue sh -c '
    answer() { LC_ALL=C "$@" lpstat -r 2>&1 || true; }
    own=$(answer env)
    other=$(answer setpriv --reuid 1 --regid 1 --clear-groups)
    echo "its own user: $own; another user: $other"
    [ "$own" = "scheduler is running" ] && [ "$other" = "scheduler is not running" ]'
