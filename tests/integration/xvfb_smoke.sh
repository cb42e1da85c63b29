#!/usr/bin/env bash
# Starts the real client in a real X window under Xvfb, lets it draw for a while, then
# closes it as the window manager would (SDL turns SIGTERM into a quit event) and expects
# a clean exit. Run from the repository's root, where data/ is.
set -u
client=$1
# The X11 OpenGL driver that SDL loads leaks a little and is unloaded before exit, where the
# leak checker can no longer tell whose it is; our own leaks are checked by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
log=$(mktemp)
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
    unset SDL_VIDEO_DRIVER
    "$0" --start-windowed > "$1" 2>&1 &
    pid=$!
    sleep 3
    kill -TERM "$pid"
    wait "$pid"
' "$client" "$log"
code=$?
cat "$log"
rm -f "$log"
if [ "$code" -ne 0 ]; then
    echo "client exited with $code" >&2
    exit 1
fi
