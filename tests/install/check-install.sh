#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: check-install.sh BUILD_FOLDER
# Installs BUILD_FOLDER with `cmake --install` into a temporary prefix and checks what the
# desktop finds there: exactly the program, its manual page, its menu entry, its icon at every size and its
# AppStream data; each PNG as large as its folder says; the menu entry naming the installed
# program and icon; and the desktop's validators accepting the entry and the AppStream data.
set -euo pipefail
id=org.example.Inkfolio
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "check-install.sh: $*" >&2
    exit 1
}

cmake --install "$1" --prefix "$prefix" >/dev/null
cd "$prefix"

sizes=(16 22 24 32 48 64 128 256)
expected=(bin/inkfolio share/man/man1/inkfolio.1 "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg")
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x$size/apps/$id.png")
done
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(find . ! -type d -printf '%P\n' | sort) ||
    fail "installed files differ from the expected ones (- expected, + installed)"
[[ -x bin/inkfolio ]] || fail "bin/inkfolio is not executable"

for size in "${sizes[@]}"; do
    shown=$(identify -format '%wx%h' "share/icons/hicolor/${size}x$size/apps/$id.png")
    [[ $shown == "${size}x$size" ]] || fail "the ${size}x$size icon is $shown"
done

entry=share/applications/$id.desktop
key() { sed -n "s/^$1=//p" "$entry"; }
[[ $(key Exec) == inkfolio ]] || fail "the menu entry starts '$(key Exec)', not the installed inkfolio"
[[ $(key Icon) == "$id" ]] || fail "the menu entry's icon is '$(key Icon)', not the installed $id"

if ! report=$(desktop-file-validate "$entry" 2>&1) || [[ -n $report ]]; then
    fail "desktop-file-validate finds fault with the menu entry: $report"
fi
# validate-tree also checks that the AppStream data's launchable is the installed entry.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the AppStream data"
echo "check-install.sh: passed"
