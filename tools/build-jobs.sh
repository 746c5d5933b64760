#!/usr/bin/env bash
# Prints how many compile jobs to run at once: one per core, but no more than
# the available memory holds at about 2 GB each (the framework's large module
# sources need that much), and at least one. CMAKE_BUILD_PARALLEL_LEVEL, when
# set, wins. Given a core count and the available kB, it works from those.
set -euo pipefail

if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
    echo "$CMAKE_BUILD_PARALLEL_LEVEL"
    exit 0
fi

cores="${1:-$(nproc)}"
available_kb="${2:-$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2> /dev/null || true)}"
jobs="$cores"

if [ -n "$available_kb" ]; then
    by_memory=$(( available_kb / (2 * 1024 * 1024) ))
    [ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
fi

[ "$jobs" -lt 1 ] && jobs=1
echo "$jobs"
