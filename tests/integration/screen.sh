# Shell functions of the scripts that watch a client on the X display $DISPLAY; sourced.

# Lets the client started next draw on $DISPLAY. The X11 OpenGL driver that SDL then loads leaks
# a little and is unloaded before exit, where the leak checker can no longer tell whose it is;
# our own leaks are checked by the other tests.
useRealDisplay() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
    unset SDL_VIDEO_DRIVER
}

# The colour of one pixel of the screen as "r,g,b".
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2> /dev/null |
        sed -n "2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p"
}

# The pixel at x y is of a button: blue, where the backgrounds around buttons are dark.
buttonAt() {
    local r g b
    IFS=, read -r r g b <<< "$(pixel "$1" "$2")"
    [ "${b:-0}" -gt 80 ] && [ "${b:-0}" -gt "${r:-0}" ]
}

# The main menu shows: the button "Recording replay" of the 1280 x 720 layout is drawn.
mainMenuShows() {
    buttonAt 552 612
}

# Ends the script with exit code 1, the message on the error stream.
failWith() {
    echo "$1" >&2
    exit 1
}

# Polls the command given until it succeeds; fails once the process pid has ended or the
# budget (seconds) has passed first. Usage: waitWhileRunning <pid> <budget> <command...>
waitWhileRunning() {
    local pid=$1 end=$((SECONDS + $2))
    shift 2
    until "$@"; do
        if ! kill -0 "$pid" 2> /dev/null || [ "$SECONDS" -ge "$end" ]; then
            return 1
        fi
        sleep 0.2
    done
}

# The fatal-error screen shows its "Exit" button below a one-line message (1280 x 720 layout).
fatalErrorExitShows() {
    buttonAt 612 112
}
