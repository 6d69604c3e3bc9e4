#!/usr/bin/env bash
# Starts the program, or says clearly why it cannot: it needs a display.
set -euo pipefail
program=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "duskline needs a graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
    echo "Run it from a desktop session (or under Xvfb: xvfb-run make run)." >&2
    exit 1
fi
exec "$program"
