#!/bin/sh
# Runs every benchmark of a build folder; each prints "BENCH <name> <value> <unit>".
set -eu
build=${1:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
for bench in "$build"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "# $(basename "$bench")"
    "$bench"
done
