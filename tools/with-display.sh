#!/usr/bin/env bash
# Runs a command with an X display, which the editor and host tests need. With
# DISPLAY set, that display is used; without one, a virtual display (Xvfb) with
# a window manager (openbox) is started for the command and stopped after it.
#
#     tools/with-display.sh <command> [arguments...]
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 <command> [arguments...]" >&2
    exit 2
fi

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

display=":$(( 90 + RANDOM % 100 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 100); do
    xdpyinfo > /dev/null 2>&1 && break
    sleep 0.1
done
# Editor tests fail without a display; stop here rather than run them without one.
xdpyinfo > /dev/null 2>&1 || { echo "The virtual display $display did not start." >&2; exit 1; }
openbox > /dev/null 2>&1 &
wm_pid=$!
trap 'kill $wm_pid $xvfb_pid 2> /dev/null || true' EXIT
# A program that opens its first window before the window manager is up finds
# the manager's atoms missing, and the framework then dies on an X error: wait
# until the manager announces itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" || { echo "The window manager did not start on $display." >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
