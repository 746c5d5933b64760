#!/usr/bin/env bash
# Builds everything and runs every test with CTest. Editor and host tests need
# an X display: without one, a virtual display with a window manager is started.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

jobs="$("$root/tools/build-jobs.sh")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"

if [ -z "${DISPLAY:-}" ]; then
    display=":$(( 90 + RANDOM % 100 ))"
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY="$display"
    for _ in $(seq 100); do
        xdpyinfo > /dev/null 2>&1 && break
        sleep 0.1
    done
    # Editor tests fail without a display; stop here rather than run them without one.
    xdpyinfo > /dev/null 2>&1 || { echo "The virtual display $display did not start." >&2; exit 1; }
    openbox > /dev/null 2>&1 &
    wm_pid=$!
    trap 'kill $wm_pid $xvfb_pid 2> /dev/null || true' EXIT
fi

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
