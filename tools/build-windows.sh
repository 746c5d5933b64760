#!/usr/bin/env bash
# Cross-builds both modules for 64-bit Windows with MinGW-w64 into
# build-windows/: installs what is missing first, then builds the static image
# libraries and the modules, and checks under wine that each module exports
# only its entry points and needs only DLLs that Windows ships. With --tests it
# builds every test program instead and leaves running them to
# tools/run-windows-tests.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows/cmake"

"$root/tools/install-windows-packages.sh"
"$root/tools/build-windows-libraries.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DVSR_WINDOWS_PREFIX="$root/build-windows/libraries/prefix" \
    -DVSR_BUILD_TESTS=ON -DVSR_BUILD_BENCHMARKS=OFF

jobs="$("$root/tools/build-jobs.sh")"
if [ "${1:-}" = "--tests" ]; then
    cmake --build "$build" --parallel "$jobs"
else
    cmake --build "$build" --parallel "$jobs" --target VelmorShaverRyn_VST3 VelmorShaverRyn_CLAP WindowsModuleFilesTest
    "$root/tools/with-wine.sh" ctest --test-dir "$build" --output-on-failure -R '^Formats/WindowsModuleFile\.'
fi

artefacts="$build/plugin/VelmorShaverRyn_artefacts/Release"
name="Velmor Shaver Ryn Demo"
echo "Windows modules:"
echo "  $artefacts/VST3/$name.vst3"
echo "  $artefacts/CLAP/$name.clap"
