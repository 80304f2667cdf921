#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the BMP reader's fuzz target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of its own, replays every kept
# finding, then fuzzes for SECONDS seconds (60 if not given). Fails on any
# crash, leak, timeout or out-of-memory; the input that caused it is left in
# the build folder as crash-*, leak-*, timeout-* or oom-*.
#
#   fuzz/run.sh [SECONDS]
#
# JOBS (default: the number of processors) limits parallel jobs of the build.
#
# The seeds are the public BMP corpus in tests/data/bmpsuite/ and
# fuzz/regressions/.
set -eu

seconds=${1:-60}
fuzz_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$fuzz_dir")
build=${INKFOLIO_FUZZ_BUILD:-$source_dir/build-fuzz}
suite=$source_dir/tests/data/bmpsuite

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DINKFOLIO_FUZZ=ON -DINKFOLIO_SANITIZE=ON \
    -DINKFOLIO_TESTS=OFF -DINKFOLIO_BENCH=OFF >/dev/null
ninja -C "$build" -j "${JOBS:-$(nproc)}" bmp_reader_fuzzer
fuzzer=$build/fuzz/bmp_reader_fuzzer

# A picture of the fuzz build is at most 512 KiB (fuzz/CMakeLists.txt), so any
# single allocation above 8 MiB is a fault.
limits="-rss_limit_mb=2048 -malloc_limit_mb=8 -timeout=10"

# shellcheck disable=SC2086 # the limits are separate words
"$fuzzer" $limits "$fuzz_dir"/regressions/*

# The working corpus grows from run to run inside the build folder.
mkdir -p "$build/fuzz-corpus"
# shellcheck disable=SC2086
"$fuzzer" $limits -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/fuzz-corpus" "$fuzz_dir/regressions" \
    "$suite/g" "$suite/q" "$suite/b" "$suite/x"
