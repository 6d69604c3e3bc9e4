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

source "$here/lib.sh"
in_own_x_server 1280x1024x24 dbus-run-session -- "$0" "$program" "$@"

unset QT_QPA_PLATFORM                     # on the X server, not offscreen
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 # the bridge, without a desktop asking for it
pid=""
e2e_begin accessibility pid

"$program" > "$work/program.log" 2>&1 &
pid=$!
window 'duskline  utility$' > /dev/null || fail "the main window did not appear"
/usr/bin/python3 "$here/screen_reader.py" "$@" || fail "as a screen reader reads it"
