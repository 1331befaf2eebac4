#!/usr/bin/env bash
# Installs what building, running and testing Varnek needs on Debian 12.
# Quiet and idempotent: nothing is fetched when everything is there.
set -euo pipefail

packages=(
    cmake ninja-build pkg-config g++ clang libclang-rt-14-dev clang-format
    libgtest-dev googletest
    qt6-base-dev qt6-base-private-dev libcanberra-dev libcanberra-pulse
    fonts-liberation fonts-dejavu-core
    xvfb openbox trayer xdotool x11-utils imagemagick libxcb1-dev
    xfce4-panel xfconf dbus-daemon systemd
    pulseaudio pulseaudio-utils sox
    tint2
    binutils-mingw-w64-x86-64 locales python3
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The French locale, so that tests can run the program as a French user.
if ! locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; then
    sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen || echo 'fr_FR.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null
fi
