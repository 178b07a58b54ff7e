#!/usr/bin/env bash
# Header fan-out: for each header under Engine/Includes, how many compiled objects depend on
# it (directly or through other headers), read from ninja's dependency log of a built tree.
# A wide header is one whose edit rebuilds much of the tree; keep its includes to what it needs.
#   tools/header_fanout.sh [build dir, default build/test] [rows, default 10] [skip regex]
# e.g. `tools/header_fanout.sh build/test 10 'Core/|Hdl\.h$'`: the widest subsystem headers,
# leaving out Core and the handle headers (one line each, meant to be everywhere).
# Build the tree first (`cmake --build --preset test`): ninja only knows the deps it has seen.
set -euo pipefail
build=${1:-build/test}
rows=${2:-10}
skip=${3:-^$}
ninja -C "$build" -t deps | awk -v rows="$rows" -v skip="$skip" '
    /^[^ ]/ { objects++; obj = $1; next }              # "<object>: #deps N, ..."
    /Engine\/Includes\/.*\.h$/ {
        h = $1; sub(/^.*Engine\/Includes\//, "", h)
        if (h ~ skip) next
        if (!((obj, h) in seen)) { seen[obj, h] = 1; fanout[h]++ }
    }
    END {
        printf "%d objects\n", objects
        for (h in fanout) printf "%d %s\n", fanout[h], h | "sort -k1,1nr -k2 | head -n " rows
    }'
