#!/bin/sh
# Fails when the model library refers to a widget, the widget application or
# Qt Multimedia: such code belongs in the user-interface layer.
set -eu
library=$1
[ -s "$library" ] || { echo "no library at $library" >&2; exit 1; }
found=$(nm -C --undefined-only "$library" |
        grep -E 'QWidget|QApplication|QDialog|QMessageBox|QAbstractItemView|QMedia|QAudio|QSoundEffect' || true)
if [ -n "$found" ]; then
    echo "the model library refers to the user interface:" >&2
    echo "$found" | sort -u >&2
    exit 1
fi
echo "no widget or multimedia symbol in $(basename "$library")"
