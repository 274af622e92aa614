#!/bin/sh
# Runs every benchmark of a build folder; each prints "BENCH <name> <value> <unit>".
# A PulseAudio server with a null sink of its own makes the sound path real.
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
pulse_dir=$(mktemp -d)
"$here/../tests/pulse-fixture.sh" start "$pulse_dir"
trap '"$here/../tests/pulse-fixture.sh" stop "$pulse_dir"; rm -rf "$pulse_dir"' EXIT
export PULSE_SERVER="unix:$pulse_dir/pulse/native"
for bench in "$build"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "# $(basename "$bench")"
    "$bench"
done
