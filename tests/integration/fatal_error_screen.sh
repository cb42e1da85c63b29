#!/usr/bin/env bash
# Starts the real client in a real X window on $DISPLAY with a data folder that lacks the
# banner, so that the main loop cannot start; waits until the fatal-error screen shows, clicks
# its "Exit" and expects exit code 1 with the error shown on the screen, not printed.
# Run from the repository's root, where data/ is, under with_xvfb.sh.
# Usage: fatal_error_screen.sh <client> <budget in seconds for the screen to show>
set -u
client=$1
budget=$2
source "$(dirname "$0")/screen.sh"
useRealDisplay
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
cp data/* "$work/data/"
rm "$work/data/banner.png"
(cd "$work" && exec "$client" --start-windowed > "$work/out" 2> "$work/err") &
pid=$!
shown=0
if waitWhileRunning "$pid" "$budget" fatalErrorExitShows; then
    shown=1
    xdotool mousemove 640 130 click 1
else
    kill -TERM "$pid" 2> /dev/null
fi
wait "$pid"
code=$?
cat "$work/out" "$work/err"
[ "$shown" -eq 1 ] || failWith "the fatal-error screen never showed"
[ "$code" -eq 1 ] || failWith "client exited with $code after Exit"
grep -q banner.png "$work/err" && failWith "the error was printed, not shown"
exit 0
