#!/usr/bin/env bash
# Starts the real client in a real X window on $DISPLAY, waits until it draws the main menu,
# then closes it as the window manager would (SDL turns SIGTERM into a quit event) and
# expects a clean exit. Run from the repository's root, where data/ is, under with_xvfb.sh.
# Usage: xvfb_smoke.sh <client> <budget in seconds for the menu to show>
set -u
client=$1
budget=$2
source "$(dirname "$0")/screen.sh"
# The X11 OpenGL driver that SDL loads leaks a little and is unloaded before exit, where the
# leak checker can no longer tell whose it is; our own leaks are checked by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
unset SDL_VIDEO_DRIVER
log=$(mktemp)
"$client" --start-windowed > "$log" 2>&1 &
pid=$!
shown=0
waitWhileRunning "$pid" "$budget" mainMenuShows && shown=1
kill -TERM "$pid" 2> /dev/null
wait "$pid"
code=$?
cat "$log"
rm -f "$log"
if [ "$shown" -ne 1 ]; then
    echo "the main menu never showed" >&2
    exit 1
fi
if [ "$code" -ne 0 ]; then
    echo "client exited with $code" >&2
    exit 1
fi
