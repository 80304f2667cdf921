# SPDX-License-Identifier: MIT
# Sourced by run.sh (and so test.sh) and packaging/windows/build.sh.
# shellcheck shell=bash

# install_missing_packages PACKAGE...: installs those of the Debian packages that dpkg does
# not know as installed, with sudo unless run as root; asks nothing of the network when
# every one is there. Says what it does on standard error, so that a script's own output
# stays its own.
install_missing_packages() {
    local package missing=() sudo=()
    for package in "$@"; do
        if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) != ii* ]]; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} > 0)) || return 0
    echo "Installing ${missing[*]}" >&2
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >&2
}
