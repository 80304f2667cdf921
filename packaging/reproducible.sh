# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the package scripts (build-deb.sh, windows/build.sh): what makes two builds of one
# commit give the same package, whatever the path, time, time zone, locale and umask of each.

# Every time a package stores is SOURCE_DATE_EPOCH: the caller's, else the last commit's time.
# The compiler (__DATE__), strip (a Windows program's header) and dpkg-deb read it too, so it is
# exported before the build.
set_source_date_epoch() {
    local root=$1
    if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
        if ! SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
            echo "no SOURCE_DATE_EPOCH and no commit to take it from: the package stores" \
                "this build's time" >&2
            SOURCE_DATE_EPOCH=$(date +%s)
        fi
    fi
    export SOURCE_DATE_EPOCH
}

# fix_tree DIR: every file and folder under DIR writable by its owner and readable by all (and
# executable by all where its owner may execute it), and stamped with SOURCE_DATE_EPOCH, since
# the clone's umask and the checkout's and the build's times would otherwise show through.
fix_tree() {
    chmod -R u=rwX,go=rX "$1"
    find "$1" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}

# installed_size_kb DIR: the space DIR's files take, as Debian counts it: each file's size in
# KiB, rounded up, and 1 for every folder or link. du would give what this machine's file system
# allocates, which another machine's does not.
installed_size_kb() {
    find "$1" -printf '%y %s\n' |
        awk '{ kb += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print kb + 0 }'
}
