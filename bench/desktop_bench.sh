#!/usr/bin/env bash
# Runs bench/desktop_bench.py in a fresh X server (Xvfb) of its own.
#
#   desktop_bench.sh <duskline> <picture_tool> [work dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${3:-$(mktemp -d)}
if ! command -v Xvfb >/dev/null || ! command -v vips >/dev/null ||
    ! /usr/bin/python3 -c "import Xlib" 2>/dev/null; then
    echo "desktop benchmark skipped: it needs xvfb, xclip, xdotool, pngcheck, libvips-tools, python3-xlib"
    exit 0
fi
unset QT_QPA_PLATFORM # the program runs on the X server, not offscreen
exec "$here/../scripts/with-xvfb.sh" 1920x1080x24 \
    /usr/bin/python3 "$here/desktop_bench.py" "$1" "$2" "$here/../src/resources/sample.jpg" "$work"
