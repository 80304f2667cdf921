#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: packaging/test-deb.sh
# The Debian package as a user meets it: builds it (build-deb.sh), lets lintian look for errors,
# installs it with apt-get, checks the installed program, menu entry and icon on a private X
# display (installed_test.py), then purges the package and checks that none of its files or
# folders is left. Installing needs root or a sudo that asks no password; without either the
# test says so and is skipped (status 77). It refuses to run where inkfolio is installed
# already, since it would remove that.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
fail() {
    echo "test-deb.sh: $*" >&2
    exit 1
}

sudo=()
if ((EUID != 0)); then
    if ! sudo -n true 2>/dev/null; then
        echo "test-deb.sh: SKIPPED: installing the package needs root or a sudo that asks no password"
        exit 77
    fi
    sudo=(sudo -n)
fi

deb=$("$here/build-deb.sh")
lintian --fail-on error "$deb" || fail "lintian finds errors in $deb"

# Runs of this test on one machine take turns, since each installs and removes the same package.
lock=/tmp/inkfolio-test-deb.lock
[[ -e $lock ]] || : >"$lock"
exec 9<"$lock"
flock 9
installed() { [[ $(dpkg-query -W -f='${db:Status-Abbrev}' inkfolio 2>/dev/null) == [a-z][^n]* ]]; }
! installed || fail "inkfolio is installed on this machine; remove it (apt-get purge inkfolio) first"

apt() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=300 "$@"
}
purge() { ! installed || apt purge inkfolio >/dev/null; }
trap purge EXIT
apt install "$deb"
mapfile -t files < <(dpkg-query -L inkfolio | grep -vx '/\.')

PYTHONPATH=$root/tests/e2e PYTHONDONTWRITEBYTECODE=1 \
    "$root/tests/e2e/with-display.sh" python3 "$here/installed_test.py" ||
    fail "the installed program failed its checks"

apt purge inkfolio
! installed || fail "inkfolio is still installed after apt-get purge"
left=()
for path in "${files[@]}"; do
    if [[ -d $path ]]; then
        dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path") # a folder of ours alone
    elif [[ -e $path || -L $path ]]; then
        left+=("$path")
    fi
done
shopt -s nullglob
left+=(/var/lib/dpkg/info/inkfolio.*)
((${#left[@]} == 0)) || fail "apt-get purge left behind: ${left[*]}"
echo "test-deb.sh: passed"
