#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the reader against BMP Suite's reference pictures, which are not in
# the repository: SUITE is a copy of the suite with its BMP files in g/, q/,
# b/, x/ and the reference PNGs in ref/. Confirms that every copied file is
# the suite's, then runs bmpsuite_check (built in BUILD, by default build/),
# which compares each decoded picture with its reference as bmpsuite.csv says
# and the table's outcomes and digests with what the reader gives. With
# --update it then writes the digests of the files that pass into the table.
#
#   tests/data/check-bmpsuite.sh SUITE [--update]
set -eu

if [ $# -lt 1 ] || [ ! -d "$1/ref" ]; then
    echo "usage: $0 SUITE [--update]   (SUITE holds ref/ and the BMP folders)" >&2
    exit 2
fi
suite=$1
shift
data_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$(dirname "$data_dir")")
build=${BUILD:-$source_dir/build}

for copy in "$data_dir"/bmpsuite/*/*.bmp; do
    cmp "$copy" "$suite/${copy#"$data_dir"/bmpsuite/}"
done
ninja -C "$build" bmpsuite_check >/dev/null
"$build/tests/support/bmpsuite_check" "$suite/ref" "$@"
