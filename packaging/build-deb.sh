#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: packaging/build-deb.sh
# Builds the Debian package inkfolio_VERSION_ARCH.deb from a release build in build-deb/ and
# prints the package's path. The dependencies are those dpkg-shlibdeps finds in the program, plus
# what it uses without linking it. Needs dpkg-dev (dpkg-shlibdeps) and the build's packages.
# JOBS (default: the number of processors) limits parallel jobs.
set -euo pipefail
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" # dpkg-buildflags maps the build's file names relative to here
build=$root/build-deb
work=$build/deb
package=$work/debian/inkfolio
maintainer='Inkfolio author <inkfolio.author@example.org>'
# shellcheck source=packaging/reproducible.sh
. "$root/packaging/reproducible.sh"
set_source_date_epoch "$root"

# Debian's hardening flags: stack protector, fortified functions, read-only relocations bound at
# start-up.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINKFOLIO_TESTS=OFF \
    -DINKFOLIO_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
ninja -C "$build" -j "${JOBS:-$(nproc)}" inkfolio >&2

rm -rf "$work"
# dpkg-shlibdeps wants a debian/control, though it reads nothing from it, and finds the package's
# root by its DEBIAN folder.
mkdir -p "$work/debian" "$package/DEBIAN"
touch "$work/debian/control"
DESTDIR=$package cmake --install "$build" >&2
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$package/usr/bin/inkfolio"
gzip -9n "$package/usr/share/man/man1/inkfolio.1"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
date=$(date -u -R -d "@$SOURCE_DATE_EPOCH")

doc=$package/usr/share/doc/inkfolio
mkdir -p "$doc"
cp "$root/packaging/copyright" "$doc/copyright"
gzip -9n >"$doc/changelog.gz" <<EOF
inkfolio ($version) unstable; urgency=medium

  * Inkfolio $version.

 -- $maintainer  $date
EOF

linked=$(cd "$work" && dpkg-shlibdeps -O debian/inkfolio/usr/bin/inkfolio)
# What the program uses without linking it: the CUPS library, which it loads at the first Print
# (as Qt's print plugin does), Qt's Russian texts and the fonts that stand in for those the
# windows ask for; a print scheduler of its own the machine may have or not (printing then finds
# no default printer). The author line's mail link is opened through xdg-open.
unlinked='libcups2, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core'
cat >"$package/DEBIAN/control" <<EOF
Package: inkfolio
Version: $version
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $(installed_size_kb "$package/usr")
Depends: ${linked#shlibs:Depends=}, $unlinked
Recommends: xdg-utils
Suggests: cups
Section: graphics
Priority: optional
Description: small raster drawing program with a Russian user interface
 Inkfolio opens with a title window; a click on its picture opens the editor,
 a maximised window with a white drawing area and a panel of tools: a round
 brush and a square pen of 2 to 100 pixels in any colour, an eraser, two-click
 rectangles, text in a chosen font, and BMP pictures placed at a click. It
 undoes the last press, saves the drawing as a BMP file and prints it on the
 default printer.
EOF
(cd "$package" && find usr -type f -exec md5sum {} + | LC_ALL=C sort -k2) >"$package/DEBIAN/md5sums"

# dpkg-deb stamps the package's members with SOURCE_DATE_EPOCH and clamps its files' times to
# it, but keeps older times and every permission as it finds them.
fix_tree "$package"
deb=$build/inkfolio_${version}_${architecture}.deb
dpkg-deb --root-owner-group --build "$package" "$deb" >&2
echo "$deb"
