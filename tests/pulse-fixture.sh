#!/bin/sh
# Starts or stops a PulseAudio server with a null sink, so that sound tests
# play for real and can watch their streams. Usage: pulse-fixture.sh start|stop <dir>
set -eu
action=$1
dir=$2
export XDG_RUNTIME_DIR="$dir"
case "$action" in
start)
    mkdir -p "$dir"
    chmod 700 "$dir"
    pulseaudio -k >/dev/null 2>&1 || true
    pulseaudio -D -n --exit-idle-time=-1 --log-level=error \
        --load="module-null-sink sink_name=nullsink" --load=module-native-protocol-unix
    for _ in $(seq 50); do
        [ -S "$dir/pulse/native" ] && exit 0
        sleep 0.1
    done
    echo "PulseAudio did not start" >&2
    exit 1
    ;;
stop)
    pulseaudio -k >/dev/null 2>&1 || true
    ;;
esac
