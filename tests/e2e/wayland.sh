#!/usr/bin/env bash
# Runs tests/e2e/wayland.py: the program in a Wayland session (weston nested
# in an X server of its own), against wl-copy and wl-paste.
#   wayland.sh <duskline> <picture_tool>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../scripts/with-xvfb.sh" 1400x1000x24 /usr/bin/python3 "$here/wayland.py" "$@"
