#!/usr/bin/env bash
# Builds static Windows libpng and libjpeg from Debian's own source packages
# (with Debian's patches) into build-windows/libraries/prefix. Debian's copy of
# the framework leaves both out and Debian has no Windows builds of them.
# Needs the packages in tools/windows-packages.txt and a deb-src entry
# (tools/install-windows-packages.sh sets both up). Does nothing when the
# prefix already holds the current source versions.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$root/build-windows/libraries"
prefix="$work/prefix"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
jobs="$("$root/tools/build-jobs.sh")"

mkdir -p "$work/src"

# Unpacks the newest source version the mirror really serves (a security
# update can be listed before the mirror holds it) and prints its folder.
fetch_source() # source package
{
    local version
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -rV); do
        local folder="$work/src/$1-$version"
        if [ -f "$folder/.unpacked" ]; then
            echo "$folder"
            return 0
        fi
        rm -rf "$folder"
        mkdir -p "$folder"
        if (cd "$folder" && apt-get source -qq "$1=$version" > fetch.log 2>&1); then
            touch "$folder/.unpacked"
            echo "$folder"
            return 0
        fi
        echo "Source $1 $version could not be fetched; trying an older one." >&2
    done
    echo "No source of $1 could be fetched: is there a deb-src entry (tools/install-windows-packages.sh)?" >&2
    return 1
}

png_folder="$(fetch_source libpng1.6)"
jpeg_folder="$(fetch_source libjpeg-turbo)"
wanted="$(basename "$png_folder") $(basename "$jpeg_folder")"

if [ "$(cat "$prefix/.versions" 2> /dev/null)" = "$wanted" ]; then
    exit 0
fi
rm -rf "$prefix" "$work/build"

mkdir -p "$prefix/include" "$prefix/lib"

build_library() # source tree, name, library target, cmake options...
{
    local source="$1" name="$2" target="$3"
    shift 3
    cmake -S "$source" -B "$work/build/$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" > "$work/build-$name.log"
    cmake --build "$work/build/$name" --parallel "$jobs" --target "$target" >> "$work/build-$name.log"
}

# Only the static libraries and their headers: the tools and tests of both
# packages would take several times as long.
png_source="$(ls -d "$png_folder"/*/)"
build_library "$png_source" libpng png_static -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
cp "$png_source"/png.h "$png_source"/pngconf.h "$work/build/libpng/pnglibconf.h" "$prefix/include/"
cp "$work/build/libpng/libpng16.a" "$prefix/lib/libpng.a"

jpeg_source="$(ls -d "$jpeg_folder"/*/)"
build_library "$jpeg_source" libjpeg jpeg-static -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# The framework defines JPEG_INTERNALS, so jpeglib.h also pulls in the private
# jpegint.h, which the library would not install.
cp "$jpeg_source"/jpeglib.h "$jpeg_source"/jmorecfg.h "$jpeg_source"/jerror.h "$jpeg_source"/jpegint.h \
    "$work/build/libjpeg/jconfig.h" "$prefix/include/"
cp "$work/build/libjpeg/libjpeg.a" "$prefix/lib/libjpeg.a"

# The framework includes jpeglib.h inside a namespace of its own, after
# windows.h has declared the global boolean, and then names that namespace's
# boolean. C++ accepts the same typedef twice, so declare it there too.
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if !defined (__RPCNDR_H__) \|\| defined (__cplusplus)|' "$prefix/include/jconfig.h"
grep -q '__cplusplus' "$prefix/include/jconfig.h" || { echo "jconfig.h changed its form; boolean is not declared for C++" >&2; exit 1; }

echo "$wanted" > "$prefix/.versions"
echo "Windows image libraries: $wanted in $prefix"
