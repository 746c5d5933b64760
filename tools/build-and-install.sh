#!/usr/bin/env bash
# Installs what is missing, builds the plug-in modules in Release and copies
# them into the user's plug-in folders.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-release"

"$root/tools/install-packages.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVSR_BUILD_TESTS=OFF -DVSR_BUILD_BENCHMARKS=OFF
cmake --build "$build"

artefacts="$build/plugin/VelmorShaverRyn_artefacts/Release"
name="Velmor Shaver Ryn Demo"

install_module() # module path, destination folder
{
    mkdir -p "$2"
    rm -rf "${2:?}/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "Installed $2/$(basename "$1")"
}

install_module "$artefacts/VST3/$name.vst3" "$HOME/.vst3"
if [ -e "$artefacts/CLAP/$name.clap" ]; then
    install_module "$artefacts/CLAP/$name.clap" "$HOME/.clap"
fi
