#!/bin/sh
# The link check catches what the folder check cannot: a library that calls
# a function of a library above it through a declaration of its own. Builds
# the two-library fixture without and with such a call: without it both link
# alone; with it the lower one no longer does, and the upper one still does.
# Usage: check-link-alone.sh SOURCE_DIR
set -eu
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build() { # build <name> <UPWARD_CALL> <target>
    cmake -S "$source_dir/tests/layers/link-alone" -B "$work/$1" -G Ninja \
        -DREGIEMONITOR_SOURCE_DIR="$source_dir" -DUPWARD_CALL="$2" >/dev/null &&
        cmake --build "$work/$1" --target "$3" >"$work/$1.log" 2>&1
}
status=0
for target in lower_links_alone upper_links_alone; do
    if ! build clean OFF "$target"; then
        echo "without an upward call, $target does not link:" >&2
        cat "$work/clean.log" >&2
        status=1
    fi
done
if build upward ON lower_links_alone; then
    echo "an upward call without an include linked: the check sees nothing" >&2
    status=1
elif ! grep -q "undefined reference" "$work/upward.log"; then
    echo "the upward call failed for another reason:" >&2
    cat "$work/upward.log" >&2
    status=1
fi
if ! build upward ON upper_links_alone; then
    echo "the upper library no longer links alone:" >&2
    cat "$work/upward.log" >&2
    status=1
fi
exit $status
