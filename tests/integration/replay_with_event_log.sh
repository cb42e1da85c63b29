#!/usr/bin/env bash
# Replays the only recording of a working folder in the real client on $DISPLAY (under
# with_xvfb.sh), as a player would with the mouse, with the event log switched on: main menu
# "Recording replay", the recording's row, "Replay", then "Return to lobby" on the winner
# overlay once it shows. The click positions are those of the 1280 x 720 layout; a layout
# change shows up here as a screen that never shows. Each wait gives up after the budget.
# Usage: replay_with_event_log.sh <client> <working folder> <event log file> <budget in seconds>
set -u
client=$1
workdir=$2
eventLog=$3
budget=$4
source "$(dirname "$0")/screen.sh"
useRealDisplay
cd "$workdir" || exit 1
"$client" --start-windowed --event-log "$eventLog" > client.log 2>&1 &
pid=$!
# A click lands on the screen that shows; each waits until the one before has taken effect.
click() { xdotool mousemove "$1" "$2" click 1; }
# The recording page's "Back to main menu" button is drawn.
recordingPageShows() { buttonAt 150 150; }
# "Replay" is enabled once a recording is selected: brighter than when disabled.
replayEnabled() {
    local r g b
    IFS=, read -r r g b <<< "$(pixel 30 150)"
    [ "${b:-0}" -gt 100 ] && [ "${b:-0}" -gt "${r:-0}" ]
}
fail() {
    echo "$1"
    kill -TERM "$pid" 2> /dev/null
    wait "$pid"
    cat client.log
    exit 1
}
waitWhileRunning "$pid" "$budget" mainMenuShows || fail "the main menu never showed"
click 640 622   # "Recording replay"
waitWhileRunning "$pid" "$budget" recordingPageShows || fail "the recording page never showed"
click 300 121   # the recording
waitWhileRunning "$pid" "$budget" replayEnabled || fail "the recording was never selected"
click 56 158    # "Replay"
# The winner overlay's "Return to lobby" button; the game behind it is dark.
waitWhileRunning "$pid" "$budget" buttonAt 600 460 || fail "the winner overlay never showed"
click 638 451   # "Return to lobby"
waitWhileRunning "$pid" "$budget" test -s "$eventLog" || fail "the event log stayed empty"
kill -TERM "$pid"
wait "$pid"
code=$?
cat client.log
exit "$code"
