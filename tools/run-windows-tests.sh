#!/usr/bin/env bash
# Cross-builds the modules and the test programs for Windows (as
# tools/build-windows.sh --tests) and runs the tests under wine, in a wine
# prefix of its own inside build-windows/. Needs no display: wine uses its null
# display driver, so windows are created but never shown.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build-windows.sh" --tests

export WINEPREFIX="$root/build-windows/wine"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64

if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    "$wine" wineboot --init
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null
    /usr/lib/wine/wineserver -w
    touch "$WINEPREFIX/.ready"
fi

ctest --test-dir "$root/build-windows/cmake" --output-on-failure -j "$("$root/tools/build-jobs.sh")"
