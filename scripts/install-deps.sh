#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with, and
# any further packages named as arguments (scripts/windows-core-tests.sh).
# Does nothing when they are all present.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev            # the widgets, the clipboard, the offscreen platform
    libjpeg62-turbo-dev     # decodes the built-in sample photograph
    libgtest-dev            # unit and GUI tests
    libbenchmark-dev        # bench/
    fonts-liberation2       # metric-compatible stand-in for Arial
    xvfb xauth xclip xdotool  # the end-to-end test in a real X server
)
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
