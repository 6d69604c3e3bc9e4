#!/usr/bin/env bash
# Runs bench/windows_desktop_bench.py: the Windows program under Wine beside
# the Linux program, in an X server of its own with openbox.
#
#   windows_desktop_bench.sh <duskline> <duskline.exe> <picture_tool> [work dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=${4:-$(mktemp -d)}
"$here/../scripts/install-deps.sh" wine64 xvfb openbox xclip python3-xlib
exec /usr/bin/python3 "$here/windows_desktop_bench.py" "$(realpath "$1")" "$(realpath "$2")" \
    "$(realpath "$3")" "$here/../src/resources/sample.jpg" "$work"
