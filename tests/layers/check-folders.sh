#!/bin/sh
# Fails when the folders under src/ stop telling the layers and the order of
# the subsystems:
#  - a source of the model library lies in a ui/ folder, or one of the
#    widget library outside one;
#  - a model file (anything outside ui/ folders and startup/) includes a
#    header from a ui/ folder;
#  - folders include each other in a circle (questions -> board -> questions,
#    say): the model folders build on each other in one order, and so do the
#    ui folders, which may use any model folder.
# Usage: check-folders.sh SRC_DIR "MODEL:SOURCES:..." "UI:SOURCES:..."
# (":" or ";" between the sources of each library)
set -eu
src=$(cd "$1" && pwd)
model_sources=$2
ui_sources=${3:-}
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A library's sources, relative to src/; generated ones (resources, moc)
# lie elsewhere and are left out.
sources_of() {
    echo "$1" | tr ':;' '\n\n' | while read -r f; do
        case "$f" in
            "$src"/*) echo "${f#"$src"/}" ;;
            /* | "") ;;
            *) echo "$f" ;;
        esac
    done
}
{
    sources_of "$model_sources" | grep '/ui/' |
        sed 's|^|a source of the model library lies in a ui folder: src/|' || true
    sources_of "$ui_sources" | grep -v '/ui/' |
        sed 's|^|a source of the widget library lies outside a ui folder: src/|' || true
} >"$work/misplaced"
if [ -s "$work/misplaced" ]; then
    cat "$work/misplaced" >&2
    status=1
fi

# Every quoted include of every file, resolved as the compiler does: beside
# the file first, then from src/. Generated headers resolve to nothing.
cd "$src"
find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort | while read -r file; do
    dir=$(dirname "$file")
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
        while read -r inc; do
            if [ -f "$dir/$inc" ]; then
                target=$(realpath --relative-to=. "$dir/$inc")
            elif [ -f "$inc" ]; then
                target=$inc
            else
                continue
            fi
            echo "$file $target"
        done
done >"$work/includes"

# A model file that reaches into a ui folder.
while read -r file target; do
    case "/$file" in */ui/* | /startup/*) continue ;; esac
    case "/$target" in
        */ui/*) echo "a model file includes a ui header: src/$file -> src/$target" ;;
    esac
done <"$work/includes" >"$work/upward"
if [ -s "$work/upward" ]; then
    cat "$work/upward" >&2
    status=1
fi

# Folder to folder; tsort names a circle if there is one.
while read -r file target; do
    from=$(dirname "$file")
    to=$(dirname "$target")
    [ "$from" = "$to" ] || echo "$from $to"
done <"$work/includes" | sort -u >"$work/edges"
if ! tsort "$work/edges" >/dev/null 2>"$work/loop"; then
    echo "folders include each other in a circle:" >&2
    # The first circle tsort names.
    awk '/input contains a loop/ { n++; next } n == 1 { sub(/^tsort: /, ""); print }' \
        "$work/loop" >"$work/members"
    cat "$work/members" >&2
    # The include lines between the folders of the circle.
    while read -r file target; do
        from=$(dirname "$file")
        to=$(dirname "$target")
        [ "$from" != "$to" ] || continue
        if grep -qx "$from" "$work/members" && grep -qx "$to" "$work/members"; then
            echo "  src/$file -> src/$target" >&2
        fi
    done <"$work/includes"
    status=1
fi

if [ "$status" -eq 0 ]; then
    echo "folders show the layers, from the bottom up:" $(tsort "$work/edges" | tac)
fi
exit "$status"
