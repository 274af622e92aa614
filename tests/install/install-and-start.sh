#!/bin/sh
# Installs the build into a temporary prefix and starts the installed
# program from another folder: it must find its sounds there and write the
# question set. Usage: install-and-start.sh <build folder>
set -eu
build=$(cd "$1" && pwd)
prefix=$(mktemp -d)
data=$(mktemp -d)
log="$data/log"
cleanup() { rm -rf "$prefix" "$data"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && cat "$log" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/regiemonitor \
    share/regiemonitor/sounds/Far_Away_Sting.mp3 \
    share/regiemonitor/sounds/FA_Wrong_Way_1_1.wav \
    share/regiemonitor/sounds/LQ_Correct_Answer_01.wav \
    share/applications/de.regiemonitor.Regiemonitor.desktop \
    share/icons/hicolor/scalable/apps/de.regiemonitor.Regiemonitor.svg \
    share/metainfo/de.regiemonitor.Regiemonitor.metainfo.xml; do
    [ -f "$prefix/$file" ] || fail "$file was not installed"
done

cd "$data"
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$data" QT_LOGGING_RULES="regiemonitor.sound.debug=true" \
    "$prefix/bin/regiemonitor" >"$log" 2>&1 &
pid=$!
found=no
for _ in $(seq 100); do
    if [ -f "$data/de.regiemonitor.Regiemonitor/database.dat" ] &&
        grep -q "opening: $prefix/share/regiemonitor/sounds/LQ_Correct_Answer_01.wav" "$log"; then
        found=yes
        break
    fi
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended early"
    sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$found" = yes ] || fail "the installed program did not start with its sounds and question set"
grep -q "missing:" "$log" && fail "a sound file was missing"
echo "installed program started from $data with its sounds from $prefix/share/regiemonitor/sounds"
