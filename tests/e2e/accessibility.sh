#!/usr/bin/env bash
# End to end, as a screen reader sees the program: the real duskline in a
# real X server, with a session bus, the accessibility bus (AT-SPI) and
# Qt's bridge to it. screen_reader.py reads the tree of the main window and
# works the program through the accessibility interfaces alone.
#
#   accessibility.sh <duskline> [--dump]
set -euo pipefail
program=$1
shift
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${DISPLAY:-}" ] || [ "${E2E_INSIDE_XVFB:-}" != 1 ]; then
    exec env E2E_INSIDE_XVFB=1 "$here/../../scripts/with-xvfb.sh" 1280x1024x24 \
        dbus-run-session -- "$0" "$program" "$@"
fi

unset QT_QPA_PLATFORM                     # on the X server, not offscreen
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 # the bridge, without a desktop asking for it
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$program" > "$work/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name 'duskline  utility$' > /dev/null 2>&1 && break
    sleep 0.1
done
/usr/bin/python3 "$here/screen_reader.py" "$@" || {
    cat "$work/program.log" >&2
    exit 1
}
