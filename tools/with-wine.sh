#!/usr/bin/env bash
# Runs a command (ctest, usually) with wine set up for the Windows test
# programs: a wine prefix of the project's own in build-windows/wine, made on
# first use, and wine's null display driver, so that no display is needed and
# windows are created but never shown.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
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

# One wine server and one set of wine's background services for the whole
# run, started away from the command's output: otherwise each test program's
# fresh services hold its output open until they time out, seconds later.
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2> /dev/null || true' EXIT
"$wine" wineboot > /dev/null 2>&1 < /dev/null
"$@"
