#!/usr/bin/env bash
# Installs the Debian packages the build needs, when run as root and only those missing.
# Sourced by ./run (the game) and ./test (plus the test libraries). Run directly to set up
# the other presets: `tools/deps.sh bench` (Google Benchmark), `tools/deps.sh fuzz` (clang
# and its libFuzzer runtime).
POMMET_DEPS=(cmake ninja-build g++ pkg-config libtinyxml-dev libsdl2-dev libpng-dev
             libavformat-dev libavcodec-dev libswscale-dev libswresample-dev zlib1g-dev ccache)
POMMET_TEST_DEPS=(libgtest-dev libgmock-dev xvfb xauth xdotool)
POMMET_BENCH_DEPS=(libbenchmark-dev)
POMMET_FUZZ_DEPS=(clang libclang-rt-14-dev)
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

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    extra=()
    for preset in "$@"; do
        case "$preset" in
        test)  extra+=("${POMMET_TEST_DEPS[@]}") ;;
        bench) extra+=("${POMMET_BENCH_DEPS[@]}") ;;
        fuzz)  extra+=("${POMMET_FUZZ_DEPS[@]}") ;;
        *) echo "usage: tools/deps.sh [test|bench|fuzz]..." >&2; exit 2 ;;
        esac
    done
    pommet_install_deps "${extra[@]}"
fi
