#!/usr/bin/env bash
# Replays the only recording of a working folder in the real client under Xvfb, as a player
# would with the mouse, with the event log switched on: main menu "Recording replay", the
# recording's row, "Replay", then "Return to lobby" on the winner overlay once it shows.
# The click positions are those of the 1280 x 720 layout; a layout change shows up here as
# a timeout. Usage: replay_with_event_log.sh <client> <working folder> <event log file>
set -u
client=$1
workdir=$2
eventLog=$3
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    set -u
    unset SDL_VIDEO_DRIVER
    client=$0; workdir=$1; eventLog=$2
    cd "$workdir" || exit 1
    "$client" --start-windowed --event-log "$eventLog" > client.log 2>&1 &
    pid=$!
    click() { xdotool mousemove "$1" "$2" click 1; sleep 0.7; }
    # The colour of one pixel of the screen as "r,g,b".
    pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | sed -n "2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p"; }
    if ! xdotool search --sync --onlyvisible --name "^Brassvale$" > /dev/null; then
        echo "no client window"; kill "$pid"; exit 1
    fi
    sleep 2
    click 640 622   # "Recording replay"
    click 300 121   # the recording
    click 56 158    # "Replay"
    # The winner overlay'"'"'s "Return to lobby" button is blue; the game behind it is dark.
    shown=0
    for _ in $(seq 1 180); do
        IFS=, read -r r g b <<< "$(pixel 600 460)"
        if [ "${b:-0}" -gt 80 ] && [ "${b:-0}" -gt "${r:-0}" ]; then shown=1; break; fi
        sleep 1
    done
    if [ "$shown" -ne 1 ]; then
        echo "the winner overlay never showed"; kill "$pid"; wait "$pid"; cat client.log; exit 1
    fi
    click 638 451   # "Return to lobby"
    for _ in $(seq 1 20); do [ -s "$eventLog" ] && break; sleep 0.5; done
    kill -TERM "$pid"
    wait "$pid"
    code=$?
    cat client.log
    exit "$code"
' "$client" "$workdir" "$eventLog"
