#!/bin/sh
# Starts or stops an X server with two named screens, "Laptop" and
# "Projektor", and a window manager (tools/two-screens.sh), for the tests
# that put the board on real screens. Usage: screens-fixture.sh start|stop <dir>
# `start` writes the server's display to <dir>/display; where the server
# cannot run here it writes the reason to <dir>/unavailable instead, and the
# tests skip with that reason.
set -eu
action=$1
dir=$2
tools=$(cd "$(dirname "$0")/../tools" && pwd)
case "$action" in
start)
    "$0" stop "$dir"
    mkdir -p "$dir"
    rm -f "$dir/display" "$dir/unavailable" "$dir/stop"
    for tool in Xorg xrandr openbox; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed (tools/install-deps.sh screens)" >"$dir/unavailable"
            exit 0
        fi
    done
    # Runs until `stop` asks it to end; the server goes with it.
    setsid "$tools/two-screens.sh" auto sh -c '
        echo "$DISPLAY" >"$0/display.new" && mv "$0/display.new" "$0/display"
        until [ -e "$0/stop" ]; do sleep 0.2; done' "$dir" \
        >"$dir/log" 2>&1 </dev/null &
    echo $! >"$dir/pid"
    for _ in $(seq 150); do
        if [ -s "$dir/display" ]; then
            sleep 1 # the window manager takes over the screen
            exit 0
        fi
        kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
        sleep 0.1
    done
    { echo "the X server with two screens did not start:"; cat "$dir/log"; } >"$dir/unavailable"
    cat "$dir/unavailable" >&2
    exit 1
    ;;
stop)
    [ -f "$dir/pid" ] || exit 0
    touch "$dir/stop"
    pid=$(cat "$dir/pid")
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    rm -f "$dir/pid" "$dir/display" "$dir/stop"
    ;;
esac
