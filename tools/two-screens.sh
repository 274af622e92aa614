#!/bin/sh
# A laptop screen and a projector on one X server, to try the board on two
# screens by hand: the dummy driver's wide screen split with xrandr into
# "Laptop" (1366 x 768, the main one) and "Projektor" (1920 x 1080 to its
# right), with openbox as window manager. Runs <command> on it and stops the
# server after. Meanwhile, from another shell:
#   DISPLAY=:<n> xrandr --delmonitor Projektor      # unplug the projector
#   DISPLAY=:<n> xrandr --setmonitor Projektor 1920/500x1080/280+1366+0 none
#   DISPLAY=:<n> import -window root shot.png       # a screenshot
# Needs `tools/install-deps.sh screens`.
# Usage: two-screens.sh <display number | auto> <command> [arguments]
# With "auto" the server takes the first free display; <command> finds it in
# $DISPLAY.
set -eu
number=${1:?usage: two-screens.sh <display number | auto> <command> [arguments]}
shift
work=$(mktemp -d)
cat > "$work/xorg.conf" <<'CONF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "3286x1080" 300.00 3286 3320 3360 3400 1080 1083 1086 1100
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "3286x1080"
        Virtual 3286 1080
    EndSubSection
EndSection
CONF
# The server writes its display number once it accepts clients.
if [ "$number" = auto ]; then display=""; else display=":$number"; fi
# shellcheck disable=SC2086
Xorg $display -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp \
    -logfile "$work/xorg.log" 3>"$work/display" >/dev/null 2>&1 &
server=$!
wm=""
stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT INT TERM
tries=0
until [ -n "$(cat "$work/display")" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "the X server did not start:" >&2
        tail -n 20 "$work/xorg.log" >&2 || true
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
output=$(xrandr | awk '/ connected/ { print $1; exit }')
xrandr --setmonitor Laptop 1366/340x768/190+0+0 "$output" >/dev/null
xrandr --setmonitor Projektor 1920/500x1080/280+1366+0 none >/dev/null
openbox >/dev/null 2>&1 &
wm=$!
"$@"
