#!/usr/bin/env bash
# Cross-builds the modules and the test programs for Windows (as
# tools/build-windows.sh --tests) and runs every test under wine.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build-windows.sh" --tests
# The VST3 host's editor test opens a window, which wine's null display driver
# cannot show; the editor is tested in the Linux run. On a busy machine wine
# now and then ends a test program at once, before it prints anything: a test
# counts as failed only when it fails a second time.
"$root/tools/with-wine.sh" ctest --test-dir "$root/build-windows/cmake" --output-on-failure \
    -E 'Vst3Host[.]EditorOpens' -j "$("$root/tools/build-jobs.sh")" --repeat until-pass:2
