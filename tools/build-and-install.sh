#!/usr/bin/env bash
# Installs what is missing, builds the plug-in modules in Release and copies
# them into the plug-in folders of the user who runs it. Only the package
# installation needs root; run through sudo, the build and the installation
# run as the user who called sudo.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-release"

"$root/tools/install-packages.sh"

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != "root" ]; then
    echo "Building and installing as $SUDO_USER, not as root."
    # sudo resets the environment; a job count the caller set goes along
    # through env, which needs nothing of the sudoers policy.
    keep=()
    if [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ]; then
        keep=(env "CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL")
    fi
    exec sudo -u "$SUDO_USER" -H -- "${keep[@]}" "$root/tools/build-and-install.sh" "$@"
fi

if [ -e "$build" ] && [ ! -w "$build" ]; then
    echo "$build is not writable by $(id -un) (left by an earlier run as root?); remove it and run this again." >&2
    exit 1
fi

jobs="$("$root/tools/build-jobs.sh")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVSR_BUILD_TESTS=OFF -DVSR_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs"

artefacts="$build/plugin/VelmorShaverRyn_artefacts/Release"
name="Velmor Shaver Ryn Demo"
modules=("$artefacts/VST3/$name.vst3" "$artefacts/CLAP/$name.clap")
# The VST3 bundle holds the licences of the fonts the modules carry; the CLAP
# module is a single file, so they go in a folder beside it.
clap_font_licences="$artefacts/CLAP/$name font licences"

for module in "${modules[@]}" "$clap_font_licences"; do
    if [ ! -e "$module" ]; then
        echo "The build did not produce $module; nothing was installed." >&2
        exit 1
    fi
done

install_module() # module path, destination folder
{
    mkdir -p "$2"
    rm -rf "${2:?}/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "Installed $2/$(basename "$1")"
}

install_module "${modules[0]}" "$HOME/.vst3"
install_module "${modules[1]}" "$HOME/.clap"
install_module "$clap_font_licences" "$HOME/.clap"
