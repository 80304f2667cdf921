#!/bin/bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages of packages.txt that are missing, builds a release
# build in build-release/ and starts Inkfolio.
#
# test.sh sources this file for install_listed_packages; run directly, it starts
# the program.
set -euo pipefail

# shellcheck source=packaging/missing-packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/packaging/missing-packages.sh"

# Installs what packages.txt lists and dpkg does not know as installed.
install_listed_packages() {
    local packages
    mapfile -t packages < <(grep -v -e '^#' -e '^$' "$(dirname "${BASH_SOURCE[0]}")/packages.txt")
    install_missing_packages "${packages[@]}"
}

main() {
    cd "$(dirname "$0")"
    install_listed_packages
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DINKFOLIO_TESTS=OFF
    ninja -C build-release
    exec ./build-release/app/inkfolio
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    main
fi
