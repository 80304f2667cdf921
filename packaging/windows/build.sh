#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: packaging/windows/build.sh [--qt-only]
# Cross-builds Inkfolio for 64-bit Windows with mingw-w64 and makes its installer
# (Inkfolio-VERSION-setup.exe, NSIS) and a portable zip in build-win/; the last line
# it prints is the installer's path.
#
# Installs the Debian packages it needs that are missing. Builds a static Qt for
# Windows from Debian's source of qt6-base once, with Debian's own Qt as host tools,
# and keeps it in ${XDG_CACHE_HOME:-~/.cache}/inkfolio/qt-VERSION-KEY, where KEY
# follows from Qt's options, the toolchain file and our patches of Qt (qt-patches/),
# so later runs reuse it.
# --qt-only stops once that Qt is there. JOBS (default: the number of processors)
# limits parallel jobs.
set -euo pipefail
umask 022
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/packaging/windows
build=$root/build-win
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}
qt_version=6.4.2

log() { echo "build.sh: $*" >&2; }
# shellcheck source=packaging/reproducible.sh
. "$root/packaging/reproducible.sh"
set_source_date_epoch "$root"

sudo=()
((EUID == 0)) || sudo=(sudo)

# The cross compilers, Wine to run the tests, makensis and zip for the packages,
# Debian's Qt for the host tools (moc, rcc, uic) and its Russian texts, GoogleTest's
# source for the Windows tests, dpkg-dev for apt-get source.
packages=(g++-mingw-w64-x86-64-posix wine64 nsis zip cmake ninja-build qt6-base-dev
    qt6-base-dev-tools qt6-translations-l10n googletest dpkg-dev xz-utils)
# shellcheck source=packaging/missing-packages.sh
. "$root/packaging/missing-packages.sh"

# Qt's modules and features: what Inkfolio uses and nothing else. The Windows
# platform plugin of 6.4.2 needs OpenGL to compile, and Debian's source lacks the
# tablet header wintab.h. The Direct2D platform plugin stays: without it, Qt 6.4.2
# leaves out the DirectWrite classes that the Windows platform plugin and the print
# engine still call, and the program does not link.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF -DFEATURE_testlib=OFF -DFEATURE_printpreviewwidget=OFF
    -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_tabletevent=OFF
    -DFEATURE_gif=OFF -DFEATURE_freetype=OFF -DFEATURE_harfbuzz=ON
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_harfbuzz=OFF
)
# Where Qt is installed is stored in QtCore (qt.conf beside the program overrides it), so it is a
# fixed prefix, staged under the build folder and moved into the cache from there.
qt_prefix=/qt-$qt_version
qt_options+=(-DCMAKE_INSTALL_PREFIX="$qt_prefix")
qt_key=$( (printf '%s\n' "${qt_options[@]}" && cat "$toolchain" "$here"/qt-patches/*.patch) |
    sha256sum | cut -c1-12)
qt_cache=${XDG_CACHE_HOME:-$HOME/.cache}/inkfolio
qt=$qt_cache/qt-$qt_version-$qt_key

# apt-get source needs a deb-src entry: the machine's own Debian sources, read as
# source lists while the source is fetched (deb822 or one-line form).
deb_src_list() {
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo[@]}" tee /etc/apt/sources.list.d/inkfolio-deb-src.sources >/dev/null
        echo /etc/apt/sources.list.d/inkfolio-deb-src.sources
    elif grep -q '^deb ' /etc/apt/sources.list 2>/dev/null; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/inkfolio-deb-src.list >/dev/null
        echo /etc/apt/sources.list.d/inkfolio-deb-src.list
    else
        log "no deb-src entry for qt6-base, and no Debian sources to make one from"
        return 1
    fi
}

fetch_qt_source() {
    local dir=$1 list
    if ! (cd "$dir" && apt-get source --download-only qt6-base >&2 2>/dev/null); then
        list=$(deb_src_list)
        "${sudo[@]}" apt-get update >&2
        (cd "$dir" && apt-get source --download-only qt6-base) >&2 || {
            "${sudo[@]}" rm -f "$list"
            return 1
        }
        "${sudo[@]}" rm -f "$list"
    fi
    compgen -G "$dir/qt6-base_$qt_version+dfsg-*.dsc" >/dev/null || {
        log "Debian's qt6-base is not Qt $qt_version"
        return 1
    }
    (cd "$dir" && dpkg-source -x ./qt6-base_*.dsc qtbase) >&2
    # Our own fixes of Qt's faults that show on Windows (qt-patches/*.patch).
    local patch
    for patch in "$here"/qt-patches/*.patch; do
        patch -d "$dir/qtbase" -p1 --forward <"$patch" >&2
    done
}

# Qt's licence and the notices of the code it carries, which the installer shows.
collect_qt_licences() {
    local source=$1 licences=$2
    mkdir -p "$licences"
    cp "$source/LICENSES/LGPL-3.0-only.txt" "$source/LICENSES/GPL-3.0-only.txt" "$licences/"
    python3 "$here/qt-notices.py" "$source" "$licences/third-party.txt"
}

build_qt() {
    [[ -f $qt/lib/cmake/Qt6/Qt6Config.cmake ]] && return 0
    qt_work=$(mktemp -d "$qt_cache/qt-build.XXXXXX")
    # A build that fails or is stopped leaves neither its sources nor half a Qt.
    trap 'rm -rf "$qt_work"' EXIT
    log "building Qt $qt_version for Windows into $qt (once)"
    fetch_qt_source "$qt_work"
    # The same Qt wherever and whenever it is built: the build folder is left out of the file
    # names it stores (__FILE__ in a few warnings), and the times rcc stores for Qt's own
    # resources are its Debian source's date rather than this commit's.
    local map=-ffile-prefix-map=$qt_work=.
    local -x SOURCE_DATE_EPOCH
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$qt_work/qtbase/debian/changelog" -STimestamp)
    cmake -S "$qt_work/qtbase" -B "$qt_work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${qt_options[@]}" >&2
    ninja -C "$qt_work/build" -j "$jobs" >&2
    DESTDIR=$qt_work/install ninja -C "$qt_work/build" install >&2
    collect_qt_licences "$qt_work/qtbase" "$qt_work/install$qt_prefix/licenses"
    mv "$qt_work/install$qt_prefix" "$qt"
}

install_missing_packages "${packages[@]}"
mkdir -p "$qt_cache"
build_qt
[[ ${1:-} == --qt-only ]] && exit 0

# picture2bmp stores the start-up pictures during the build, so it is built for
# this machine first.
host=$build/host
cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINKFOLIO_TESTS=OFF \
    -DINKFOLIO_BENCH=OFF >&2
ninja -C "$host" -j "$jobs" picture2bmp >&2

# The program links the compiler's run-time libraries statically, so it needs no
# DLL beside it.
program=$build/program
# CMake keeps the Qt it found first, so a build made against another Qt (other
# options or patches) starts afresh.
if [[ -f $program/CMakeCache.txt ]] && ! grep -q "^Qt6_DIR:PATH=$qt/" "$program/CMakeCache.txt"; then
    rm -rf "$program"
fi
# Qt's own toolchain file wraps ours and finds Qt and its host tools. It would wrap the
# toolchain file of the checkout that built Qt, which may be gone, so it is given this one's.
cmake -S "$root" -B "$program" -G Ninja -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS="-static" -DINKFOLIO_BENCH=OFF \
    -DINKFOLIO_HOST_PICTURE2BMP="$host/tools/picture2bmp" >&2
ninja -C "$program" -j "$jobs" >&2

# The program's folder as it is installed: the program and bmpconv, Qt's Russian
# texts found through qt.conf, and the licences.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$program/CMakeCache.txt")
dist=$build/Inkfolio-$version
rm -rf "$dist"
mkdir -p "$dist/translations"
# strip stamps the programs' headers with SOURCE_DATE_EPOCH.
for exe in inkfolio bmpconv; do
    x86_64-w64-mingw32-strip -o "$dist/$exe.exe" "$program/$exe.exe"
done
cp "$here/qt.conf" "$dist/"
cp /usr/share/qt6/translations/qtbase_ru.qm "$dist/translations/"
{
    cat "$root/LICENSE"
    printf '\n%s\n\n' "========================================================================"
    cat "$here/qt-licence-notice.txt"
    for licence in LGPL-3.0-only.txt GPL-3.0-only.txt third-party.txt; do
        printf '\n%s\n\n' "========================================================================"
        cat "$qt/licenses/$licence"
    done
    printf '\n%s\n\n' "========================================================================"
    echo "The mingw-w64 run-time libraries linked into the programs:"
    echo
    cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
} | sed 's/$/\r/' >"$dist/LICENSE.txt"

fix_tree "$dist"

# The portable zip holds the same folder, its names in one order and its times in UTC (zip
# stores local times), with no Unix owners or times beside them (-X).
zip="$build/Inkfolio-$version-portable.zip"
rm -f "$zip"
(cd "$build" && find "$(basename "$dist")" | LC_ALL=C sort | TZ=UTC0 zip -qX9 "$zip" -@)

installer="$build/Inkfolio-$version-setup.exe"
size_kb=$(installed_size_kb "$dist")
makensis -V2 -DVERSION="$version" -DDIST="$dist" -DOUTFILE="$installer" \
    -DICON="$root/assets/inkfolio.ico" -DSIZE_KB="$size_kb" "$here/inkfolio.nsi" >&2
echo "$installer"
