#!/usr/bin/env bash
# Runs a command with DISPLAY set to an X server of its own at 1280 x 720 and exits with the
# command's exit code. Xvfb takes the first free display number itself and reports it once it
# accepts connections, so any number of these may start together, beside other X servers.
# Usage: with_xvfb.sh <command> [arguments...]
set -u
reported=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3> "$reported" > /dev/null 2>&1 &
server=$!
stopServer() {
    kill -TERM "$server" 2> /dev/null
    wait "$server" 2> /dev/null
    rm -f "$reported"
}
trap stopServer EXIT
# The number comes with a newline once the server is ready; the server's end ends the wait.
until grep -q '^[0-9][0-9]*$' "$reported"; do
    if ! kill -0 "$server" 2> /dev/null; then
        echo "Xvfb ended before it reported a display" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$reported")"
"$@"
