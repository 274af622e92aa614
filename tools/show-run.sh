#!/bin/sh
# A whole show on the real console under Xvfb, with a null sink of its own
# recorded: prints when each cue was heard and leaves the recording in
# <build>/show.wav. SHOW_GAP_SECONDS sets the idle gaps (default 180).
# Usage: show-run.sh [build folder]
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pulse_dir=$(mktemp -d)
"$here/../tests/pulse-fixture.sh" start "$pulse_dir"
trap '"$here/../tests/pulse-fixture.sh" stop "$pulse_dir"; rm -rf "$pulse_dir"' EXIT
export PULSE_SERVER="unix:$pulse_dir/pulse/native"
export XDG_RUNTIME_DIR="$pulse_dir"
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ./showrun
