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

# Xvfb picks a free display number itself and writes it to the pipe, so runs
# side by side never share (or mistake another run's) display.
number_file="$(mktemp)"
trap 'rm -f "$number_file"' EXIT
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$number_file" > /dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2> /dev/null || true; rm -f "$number_file"' EXIT

for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
done
# Editor tests fail without a display; stop here rather than run them without one.
[ -s "$number_file" ] || { echo "The virtual display did not start." >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$number_file")"
xdpyinfo > /dev/null 2>&1 || { echo "The virtual display $DISPLAY does not answer." >&2; exit 1; }

openbox > /dev/null 2>&1 &
wm_pid=$!
trap 'kill $wm_pid $xvfb_pid 2> /dev/null || true; rm -f "$number_file"' EXIT

# A window opened before the window manager has taken over the screen can meet
# it half set up; it announces itself on the root window once it is ready.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' || { echo "The window manager did not start on $DISPLAY." >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
