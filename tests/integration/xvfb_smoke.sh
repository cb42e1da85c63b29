#!/usr/bin/env bash
# Starts the real client in a real X window on $DISPLAY, waits until it draws the main menu,
# then closes it as the window manager would (SDL turns SIGTERM into a quit event) and
# expects a clean exit. Run from the repository's root, where data/ is, under with_xvfb.sh.
# Usage: xvfb_smoke.sh <client> <budget in seconds for the menu to show>
set -u
client=$1
budget=$2
source "$(dirname "$0")/screen.sh"
useRealDisplay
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
[ "$shown" -eq 1 ] || failWith "the main menu never showed"
[ "$code" -eq 0 ] || failWith "client exited with $code"
