#!/usr/bin/env bash
# Installs the Debian packages the build needs, when run as root and only those missing.
# Sourced by ./run and ./test.
POMMET_DEPS=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
             libtinyxml-dev libsdl2-dev libpng-dev libavformat-dev libavcodec-dev
             libswscale-dev zlib1g-dev ccache)
pommet_install_deps() {
    local missing=() p
    for p in "${POMMET_DEPS[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "Missing Debian packages (install them as root): ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}
