#!/bin/sh
# Writes PNGs of the board in every mode and of the real windows into
# <build>/screenshots, and copies the ones the README shows into docs/.
set -eu
build=${1:-build}
out="$build/screenshots"
mkdir -p "$out"
QT_QPA_PLATFORM=offscreen "$build/tools/regiemonitor_screenshots" "$out"
