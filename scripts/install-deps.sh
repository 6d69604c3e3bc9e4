#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with, and
# any further packages named as arguments (scripts/windows-core-tests.sh).
# Does nothing when they are all present.
#
#   install-deps.sh            what `make run` and `make test` need
#   install-deps.sh --package  also what `make package` and its checks need
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev            # the widgets, the clipboard, the offscreen platform
    libjpeg62-turbo-dev     # decodes and saves JPEG (the Windows build its source package)
    zlib1g-dev              # compresses the PNG that copy offers
    libdeflate-dev          # inflates the PNG that paste takes
    libxcb1-dev             # hands that PNG over on X11 without holding up the window
    libxcb-xfixes0-dev      # ... and learns when the program took the clipboard
    libwayland-dev          # ... and on Wayland, through a data source of its own
    qt6-base-private-dev    # ... on Qt's connection to the compositor
    libpng-dev              # tests: an independent decoder for that PNG
    libgtest-dev            # unit and GUI tests
    libbenchmark-dev        # bench/
    fonts-liberation2       # metric-compatible stand-in for Arial
    xvfb xauth xclip xdotool  # the end-to-end test in a real X server
    python3-gi gir1.2-gtk-3.0 # end-to-end: a GTK 3 program on the clipboard's other side
    python3-xlib            # end-to-end: receivers and a clipboard manager at the X protocol's level
    at-spi2-core dbus-daemon python3-pyatspi # end-to-end: the program as screen readers see it
    weston wl-clipboard qt6-wayland # end-to-end: the program in a Wayland session
)
if [ "${1:-}" = --package ]; then
    packages+=(
        dpkg-dev file           # CPack's Debian generator: dpkg-shlibdeps finds the dependencies
        lintian                 # the package against Debian's rules
        desktop-file-utils      # desktop-file-validate
        appstream               # appstreamcli validate
    )
    shift
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
    { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
