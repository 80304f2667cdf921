#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages of packages.txt that are missing, then builds and
# runs every test twice: in a plain build (build/) and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/). Between the two
# it builds the Debian package, installs it, tries it and removes it again
# (packaging/test-deb.sh, which needs root or sudo). It builds the tests with
# clang too (build-clang/) and runs their unit group, fuzzes the BMP reader for a
# minute, and builds the Windows program and its installer and tries them under
# Wine (packaging/windows/build.sh, tests/windows/run.sh). Last it builds the
# last commit's packages twice from two clones and compares them byte for byte
# (packaging/check-reproducible.sh). Goes on after a failure and ends non-zero if
# anything failed. JOBS (default: the number of
# processors) limits parallel jobs.
#
# Each step writes what it says to a log in its build folder; the run prints a
# line as each step starts, the log's last lines when a step fails, and at the
# end a table of the steps, their results and their times.
#
# The tests need no display: widget tests use Qt's offscreen platform, and the
# end-to-end tests start their own Xvfb, window manager and CUPS scheduler.
set -uo pipefail
cd "$(dirname "$0")"
# shellcheck source=run.sh
. ./run.sh
# run.sh ends a script at its first failure; here a failed step is a row of the table.
set +e
export JOBS=${JOBS:-$(nproc)}

# A step's command that ends with this status was skipped; the last line of its
# log says why (after "SKIPPED: ", if it has that).
readonly skipped=77
table=()
failures=0

# step NAME LOG COMMAND...: runs COMMAND (under set -e) with its output in LOG and
# adds its row to the table.
step() {
    local name=$1 log=$2 result status start=$SECONDS
    shift 2
    mkdir -p "$(dirname "$log")"
    echo "test.sh: $name (log: $log)"
    (
        set -e
        "$@"
    ) </dev/null >"$log" 2>&1
    status=$?
    case $status in
    0) result=passed ;;
    "$skipped")
        result=$(tail -n 1 "$log")
        result="skipped: ${result#*SKIPPED: }"
        ;;
    *)
        result="failed (status $status)"
        failures=$((failures + 1))
        echo "test.sh: $name failed; the last lines of $log:"
        tail -n 40 "$log" | sed 's/^/    /'
        ;;
    esac
    local time=$((SECONDS - start))
    table+=("$(printf '%-28s %-60s %3d:%02d' "$name" "$result" $((time / 60)) $((time % 60)))")
}

# Configures build folder DIR with the given CMake options, builds it and runs
# the tests that ctest selects with CTEST_ARGS (every test if empty).
build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@"
    ninja -C "$dir" -j "$JOBS"
    # shellcheck disable=SC2086 # the selection is separate words
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS" ${CTEST_ARGS:-}
}

# The Windows program, cross-built (Qt for Windows is built once and cached),
# its unit tests and its installer tried under Wine against the plain build.
windows() {
    local installer
    installer=$(packaging/windows/build.sh | tail -n 1)
    tests/windows/run.sh build-win/program "$installer" build/app/inkfolio
}

# The steps in their order; a new one is one line here, with its log in its own
# build folder.
step "packages" build/packages.log install_listed_packages
step "plain build and tests" build/test.log build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
step "Debian package" build-deb/test.log packaging/test-deb.sh
step "sanitizer build and tests" build-asan/test.log build_and_test build-asan \
    -DCMAKE_BUILD_TYPE=Debug -DINKFOLIO_SANITIZE=ON -DINKFOLIO_BENCH=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
CTEST_ARGS="-L unit" step "clang build, unit tests" build-clang/test.log build_and_test build-clang \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
step "fuzzing the BMP reader" build-fuzz/test.log sh fuzz/run.sh 60
step "Windows, under Wine" build-win/test.log windows
# Two clones of the last commit, at other paths and times, give the same .deb and Windows files.
step "reproducible builds" build/reproducible.log packaging/check-reproducible.sh

printf '\n%-28s %-60s %s\n' "step" "result" "time"
printf '%s\n' "${table[@]}"
if ((failures > 0)); then
    echo "test.sh: $failures step(s) failed" >&2
    exit 1
fi
echo "test.sh: no step failed"
