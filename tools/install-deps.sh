#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Asks dpkg first, so a second run installs nothing and takes a moment.
set -eu

PACKAGES="cmake g++ make ninja-build pkg-config
qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libpulse-dev
gstreamer1.0-plugins-base gstreamer1.0-plugins-good
fonts-liberation2 xvfb xauth pulseaudio pulseaudio-utils
sox libsox-fmt-mp3 lame bc imagemagick openssl strace
desktop-file-utils appstream file clang-format poppler-utils
qt6-websockets-dev libqrencode-dev libssl-dev chromium zbar-tools"

# `install-deps.sh fuzz` adds the compiler and runtime of the fuzzer.
if [ "${1:-}" = fuzz ]; then
    PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev"
fi
# `install-deps.sh screens` adds what tools/two-screens.sh needs: an X server
# with the dummy driver, xrandr, a window manager and xdotool.
if [ "${1:-}" = screens ]; then
    PACKAGES="$PACKAGES xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils openbox xdotool"
fi

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
    case "$status" in
        ii*) ;;
        *) missing="$missing $p" ;;
    esac
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
