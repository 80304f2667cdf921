#!/bin/bash
# Installs the Debian packages of packages.txt that are missing, builds a release
# build in build-release/ and starts Inkfolio.
#
# test.sh sources this file for install_missing_packages; run directly, it starts
# the program.
set -euo pipefail

# Installs what packages.txt lists and dpkg does not know as installed; asks
# nothing of the network when everything is there.
install_missing_packages() {
    local packages package missing=()
    mapfile -t packages < <(grep -v -e '^#' -e '^$' "$(dirname "${BASH_SOURCE[0]}")/packages.txt")
    for package in "${packages[@]}"; do
        if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) != ii* ]]; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} > 0)) || return 0
    echo "Installing ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

main() {
    cd "$(dirname "$0")"
    install_missing_packages
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DINKFOLIO_TESTS=OFF
    ninja -C build-release
    exec ./build-release/app/inkfolio
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    main
fi
