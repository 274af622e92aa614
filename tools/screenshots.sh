#!/bin/sh
# Writes PNGs of the board in every mode and of the console into
# <build>/screenshots, photographs the real windows under Xvfb, and copies
# the pictures the README shows into docs/.
set -eu
build=${1:-build}
out="$build/screenshots"
mkdir -p "$out" docs
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
QT_QPA_PLATFORM=offscreen "$build/tools/regiemonitor_screenshots" "$out"
xvfb-run -a -s "-screen 0 2000x700x24" "$build/tools/regiemonitor_screenshots" --desktop "$out"
# A made-up form export of 40 guests through "Umfrage auswerten…" into three
# questions, each then played on the board.
QT_QPA_PLATFORM=offscreen "$build/tools/regiemonitor_screenshots" --survey=docs/umfrage-beispiel.csv "$out"
cp "$out/survey-window.png" docs/survey.png
xvfb-run -a -s "-screen 0 2000x700x24" "$build/tools/regiemonitor_screenshots" --desktop \
    --survey=docs/umfrage-beispiel.csv "$out"
# The guide over the console on a small laptop screen, then made narrow.
xvfb-run -a -s "-screen 0 1024x600x24" "$build/tools/regiemonitor_screenshots" --desktop --guide "$out"
# The remote control: its window and the phone page in headless chromium.
QT_QPA_PLATFORM=offscreen "$build/tools/regiemonitor_screenshots" --remote "$out"
for picture in remote-phone remote-window; do
    cp "$out/$picture.png" "docs/$picture.png"
done
# The live survey: the guests' page in headless chromium and the invitation
# on the board, on an address as a venue's network gives it. That address
# lives in a network namespace made for this alone (its loopback only), so
# nothing reaches any network.
unshare -n sh -c 'ip link set lo up && ip addr add 192.168.178.23/24 dev lo && exec "$@"' sh \
    env QT_QPA_PLATFORM=offscreen "$build/tools/regiemonitor_screenshots" --live-survey "$out"
for picture in live-umfrage-handy live-umfrage-beamer; do
    cp "$out/$picture.png" "docs/$picture.png"
done
for picture in console-prepare console-play board-answers board-answers_crosses board-title_short desktop \
    console-flagged technik-check board-testpicture; do
    cp "$out/$picture.png" "docs/$picture.png"
done
