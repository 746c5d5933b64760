#!/usr/bin/env bash
# Builds everything with sanitizers in a build folder of its own and runs the
# whole CTest suite there; any report fails the test that made it.
#
#     tools/run-sanitizer-tests.sh [address,undefined|thread]
#
# address,undefined (the default) builds in build-asan, thread in build-tsan.
# GCC builds both: its sanitizer runtimes are shared libraries, so the modules
# the host tests load use the same runtime as the test program that loads them.
# Options given in ASAN_OPTIONS, UBSAN_OPTIONS or TSAN_OPTIONS
# are added after this script's own, so they win.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitizer="${1:-address,undefined}"

case "$sanitizer" in
    address,undefined) build="$root/build-asan" ;;
    thread) build="$root/build-tsan" ;;
    *)
        echo "usage: $0 [address,undefined|thread]" >&2
        exit 2
        ;;
esac

# Every report stops the program. intercept_tls_get_addr=0 works around the
# leak check's own crash at exit ("Tracer caught signal 11") in the host tests,
# which load and unload a module with thread-local storage: GCC 12's runtime
# misreads such blocks on current glibc. It only means LeakSanitizer does not
# look for pointers in modules' thread-local storage, which can add reports but
# never hide one. libX11 stays loaded until the leak check (see
# tests/CMakeLists.txt), so no leak suppressions are needed.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/sanitizers/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

jobs="$("$root/tools/build-jobs.sh")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DVSR_SANITIZER="$sanitizer" -DVSR_BUILD_TESTS=ON -DVSR_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$jobs"

"$root/tools/with-display.sh" ctest --test-dir "$build" --output-on-failure -j "$jobs"
