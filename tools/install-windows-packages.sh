#!/usr/bin/env bash
# Installs what the Windows cross build needs: the packages in
# tools/windows-packages.txt and, because the image libraries are built from
# Debian's own source packages, a deb-src entry for the Debian archives when apt
# knows no sources yet. Directly as root, through sudo otherwise; without sudo
# it says what to run as root and fails.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/install-packages.sh" "$here/windows-packages.txt"

if apt-cache showsrc libpng1.6 2> /dev/null | grep '^Version:' > /dev/null; then
    exit 0
fi

sources=/etc/apt/sources.list.d/debian-sources.sources
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null 2>&1; then
        echo "apt knows no Debian source packages. Run this command as root once:" >&2
        echo "  $here/install-windows-packages.sh" >&2
        exit 1
    fi
    as_root=(sudo)
fi

# The Debian archives apt already installs from, as source entries.
source_entries()
{
    if [ -e /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
    fi
    if [ -e /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list
    fi
    return 0
}

entries="$(source_entries)"
if [ -z "$entries" ]; then
    echo "apt has no Debian archive entries to take source packages from." >&2
    exit 1
fi
printf '%s\n' "$entries" | "${as_root[@]}" tee "$sources" > /dev/null
echo "Added $sources"
"${as_root[@]}" apt-get update -qq
