#!/usr/bin/env bash
# Builds everything and runs every test with CTest. Editor and host tests need
# an X display: without one, a virtual display with a window manager is started.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

jobs="$("$root/tools/build-jobs.sh")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"

"$root/tools/with-display.sh" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
