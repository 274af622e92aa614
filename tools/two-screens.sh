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
# Usage: two-screens.sh <display number> <command> [arguments]
set -eu
number=${1:?usage: two-screens.sh <display number> <command> [arguments]}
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
Xorg ":$number" -config "$work/xorg.conf" -noreset -nolisten tcp \
    -logfile "$work/xorg.log" >/dev/null 2>&1 &
server=$!
wm=""
stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT INT TERM
export DISPLAY=":$number"
tries=0
until xrandr >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 50 ] && { echo "the X server did not start: $work/xorg.log" >&2; exit 1; }
    sleep 0.1
done
output=$(xrandr | awk '/ connected/ { print $1; exit }')
xrandr --setmonitor Laptop 1366/340x768/190+0+0 "$output" >/dev/null
xrandr --setmonitor Projektor 1920/500x1080/280+1366+0 none >/dev/null
openbox >/dev/null 2>&1 &
wm=$!
"$@"
