#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    juce-modules-source
    libhidapi-dev libexpat1-dev libssl-dev libresample1-dev libcurl4-openssl-dev
    zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libasound2-dev libgl-dev
    libgtest-dev libcpp-httplib-dev
    libfftw3-dev libsamplerate0-dev libsoxr-dev
    xvfb xauth x11-utils imagemagick xdotool x11-xserver-utils
    # A window manager on the display for the tests that need one, as the users have.
    openbox
    fonts-urw-base35 fonts-dseg
    # Read at run time, not embedded (some 20 MB): the letters of names in other scripts.
    fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
