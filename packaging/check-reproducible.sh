#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: packaging/check-reproducible.sh [deb] [windows] [windows-own-qt]
# Checks that two builds of the last commit give the same bytes, as someone who verifies a
# release rebuilds it. Clones the commit twice into a temporary folder, at paths of different
# length, each checked out under another umask (022, 077) and with other file times (the first
# clone's files two days old, the second's new), and builds each under another time zone and
# locale, the second with a clock 400 days ahead (faketime, where it is installed). Then compares
# byte for byte:
#   deb      the Debian package (packaging/build-deb.sh)
#   windows  inkfolio.exe, bmpconv.exe, the installer and the portable zip
#            (packaging/windows/build.sh; Qt for Windows comes from its cache both times)
#   windows-own-qt  the same, but the second clone first builds Qt for Windows into a cache of its
#            own in the temporary folder (on the machine's clock, which apt-get's look-up of
#            Qt's source needs), which takes about 26 processor minutes more
# With no argument it checks deb and windows. For a program that differs it says in which of its
# sections the bytes differ; for any file that differs it prints the first 400 lines of
# diffoscope's report of which member and which section differ, else cmp's first differing bytes.
# Ends 0 when every file is the same, 77 when the check cannot run here (its last line says why),
# 1 when a file differs, and another non-zero status when a build fails. JOBS (default: the number of processors) limits
# parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export JOBS=${JOBS:-$(nproc)}
kinds=("$@")
((${#kinds[@]} > 0)) || kinds=(deb windows)

log() { echo "check-reproducible.sh: $*" >&2; }

commit=$(git -C "$root" rev-parse --verify -q HEAD) || {
    log "skipped: $root is not a git checkout with a commit to clone"
    exit 77
}
[[ -z $(git -C "$root" status --porcelain --untracked-files=no) ]] ||
    log "note: checks commit $commit; the work tree's changes are not in it"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
first=$tmp/a/inkfolio
second=$tmp/second-clone/at/another/depth/inkfolio-rebuilt

# clone DIR UMASK: the commit checked out into DIR, its files and folders made under UMASK.
clone() {
    (
        umask "$2"
        git clone -q --no-checkout "$root" "$1"
        git -C "$1" checkout -q --detach "$commit"
    )
}
clone "$first" 022
find "$first" -path "$first/.git" -prune -o -exec touch -h -d '2 days ago' {} +
clone "$second" 077

later=()
if command -v faketime >/dev/null; then
    later=(faketime -f +400d)
else
    log "note: faketime is not installed, so both builds see the same clock"
fi

# in_first COMMAND... / in_second COMMAND...: COMMAND run in that clone, in its time zone and
# locale (and the second on its clock); prints COMMAND's last line, the package's path.
in_first() { (cd "$first" && TZ=UTC0 LC_ALL=C "$@") | tail -n 1; }
in_second() { (cd "$second" && TZ='<+12>-12' LC_ALL=C.UTF-8 "${later[@]}" "$@") | tail -n 1; }

report_lines=400
# differing_sections FILE1 FILE2: for a program (ELF, or PE for Windows), how many of the bytes
# in which the two differ lie in each of FILE1's sections, as objdump places them in the file.
differing_sections() {
    local magic objdump
    magic=$(od -An -N4 -tx1 "$1" | tr -d ' ')
    case $magic in
    7f454c46) objdump=objdump ;;
    4d5a*) objdump=x86_64-w64-mingw32-objdump ;;
    *) return 0 ;;
    esac
    command -v "$objdump" >/dev/null || return 0
    # A section whose flags lack CONTENTS (.bss) takes no bytes of the file.
    awk 'function hex(s, i, n) {
             for (i = 1; i <= length(s); i++)
                 n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
             return n
         }
         NR == FNR {
             if ($1 ~ /^[0-9]+$/) {
                 name[n] = $2; start[n] = hex($6); end[n] = start[n] + hex($3); n++
             } else if (n > 0 && $1 ~ /^[A-Z]+,?$/ && $0 !~ /CONTENTS/) {
                 n--
             }
             next
         }
         {
             where = "the headers, outside every section"
             for (i = 0; i < n; i++)
                 if ($1 - 1 >= start[i] && $1 - 1 < end[i]) { where = name[i]; break }
             bytes[where]++
         }
         END { for (where in bytes) printf "  %s: %d bytes differ\n", where, bytes[where] }' \
        <("$objdump" -h "$1") <(cmp -l "$1" "$2" || true)
}

failed=0
# compare NAME FILE1 FILE2
compare() {
    if cmp -s "$2" "$3"; then
        log "same: $1 ($(stat -c %s "$2") bytes, sha256 $(sha256sum <"$2" | cut -c1-16))"
        return 0
    fi
    failed=1
    log "DIFFERENT: $1"
    differing_sections "$2" "$3"
    if command -v diffoscope >/dev/null; then
        # Its report of a compressed file can run to a hex dump of all of it.
        { diffoscope --no-progress --text - "$2" "$3" || true; } | head -n "$report_lines"
    else
        cmp -l "$2" "$3" | head -n 20 || true
        log "(diffoscope would show which member and section of $1 differ)"
    fi
}

# can_build KIND TOOL...: whether every TOOL is there, else says that KIND is skipped.
can_build() {
    local kind=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        log "skipped: $kind, since $tool is not installed"
        return 1
    done
}

checked=0
for kind in "${kinds[@]}"; do
    case $kind in
    deb)
        can_build "the Debian package" dpkg-deb dpkg-shlibdeps || continue
        log "building the Debian package twice"
        deb1=$(in_first packaging/build-deb.sh)
        deb2=$(in_second packaging/build-deb.sh)
        compare "$(basename "$deb1")" "$deb1" "$deb2"
        checked=$((checked + 1))
        ;;
    windows | windows-own-qt)
        can_build "the Windows files" x86_64-w64-mingw32-g++-posix makensis zip || continue
        log "building the Windows files twice"
        installer=$(in_first packaging/windows/build.sh)
        qt_cache=()
        if [[ $kind == windows-own-qt ]]; then
            qt_cache=(env XDG_CACHE_HOME="$tmp/cache")
            (cd "$second" && "${qt_cache[@]}" packaging/windows/build.sh --qt-only)
        fi
        in_second "${qt_cache[@]}" packaging/windows/build.sh >/dev/null
        dist=$(basename "$installer" -setup.exe)
        for file in "$dist/inkfolio.exe" "$dist/bmpconv.exe" "$dist-setup.exe" \
            "$dist-portable.zip"; do
            compare "$file" "$first/build-win/$file" "$second/build-win/$file"
        done
        checked=$((checked + 1))
        ;;
    *)
        log "unknown kind $kind (deb, windows or windows-own-qt)"
        exit 1
        ;;
    esac
done
((failed > 0 || checked > 0)) || exit 77
exit "$failed"
