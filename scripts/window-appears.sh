#!/usr/bin/env bash
# Starts a program in a fresh Xvfb with Qt's X11 platform plug-in, as a
# desktop would, and waits until it shows a window of the given class (the
# class a desktop entry's StartupWMClass names); then ends it. Fails when the
# program ends first or shows no such window within 20 seconds.
#
#   window-appears.sh PROGRAM CLASS
set -euo pipefail
program=$1
class=$2

if [ "${WINDOW_CHECK_INSIDE_XVFB:-}" != 1 ]; then
    exec env WINDOW_CHECK_INSIDE_XVFB=1 \
        "$(dirname "$0")/with-xvfb.sh" 1280x1024x24 "$0" "$@"
fi

unset QT_QPA_PLATFORM # not offscreen: the plug-in a desktop session uses
log=$(mktemp)
"$program" >"$log" 2>&1 &
pid=$!
cleanup() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$log"
}
trap cleanup EXIT

SECONDS=0
while [ "$SECONDS" -lt 20 ]; do
    window=$(xdotool search --all --onlyvisible --pid "$pid" --class "^$class\$" 2>/dev/null |
        head -1) || true
    if [ -n "$window" ]; then
        echo "$program: window $window of class $class is up"
        exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $program ended before it showed a window; its output:" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done
echo "FAIL: $program showed no window of class $class in 20 s; its output:" >&2
cat "$log" >&2
exit 1
