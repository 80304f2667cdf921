#!/bin/bash
# Installs the Debian packages of packages.txt that are missing, then builds and
# runs every test twice: in a plain build (build/) and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/). Between the two
# it builds the Debian package, installs it, tries it and removes it again
# (packaging/test-deb.sh, which needs root or sudo). Then it fuzzes the BMP
# reader for a minute, and builds the Windows program and its installer and
# tries them under Wine (packaging/windows/build.sh, tests/windows/run.sh). Goes
# on after a failure and ends non-zero if anything failed. JOBS (default: the
# number of processors) limits parallel jobs.
#
# The tests need no display: widget tests use Qt's offscreen platform, and the
# end-to-end tests start their own Xvfb, window manager and CUPS scheduler.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=run.sh
. ./run.sh
jobs=${JOBS:-$(nproc)}
failed=()

# Configures build folder DIR with the given CMake options, builds it and runs
# its tests.
build_and_test() {
    local dir=$1
    shift
    echo "=== $dir: build"
    cmake -S . -B "$dir" -G Ninja "$@" &&
        ninja -C "$dir" -j "$jobs" &&
        echo "=== $dir: tests" &&
        ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

install_missing_packages
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo || failed+=("plain build")
echo "=== the Debian package"
JOBS=$jobs packaging/test-deb.sh || failed+=("package")
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DINKFOLIO_SANITIZE=ON \
    -DINKFOLIO_BENCH=OFF || failed+=("sanitizer build")
echo "=== fuzzing the BMP reader"
sh fuzz/run.sh 60 || failed+=("fuzzing")
# The Windows program, cross-built (Qt for Windows is built once and cached),
# its unit tests and its installer tried under Wine against the plain build.
echo "=== Windows: cross-built, tried under Wine"
{ installer=$(JOBS=$jobs packaging/windows/build.sh | tail -n 1) &&
    JOBS=$jobs tests/windows/run.sh build-win/program "$installer" build/app/inkfolio; } ||
    failed+=("Windows")
# Two clones of the last commit, at other paths and times, give the same .deb and Windows files.
echo "=== reproducible builds: the packages built twice and compared"
JOBS=$jobs packaging/check-reproducible.sh || failed+=("reproducible builds")

if ((${#failed[@]} > 0)); then
    echo "test.sh: FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "test.sh: everything passed"
