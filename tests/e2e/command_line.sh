#!/usr/bin/env bash
# The real program's arguments: --help and --version answer on stdout and end
# without a display; an unknown option is a misuse (status 2); a file that is
# no picture, in a real X server, leaves the main window with the sample and
# an error box over it.
#
#   command_line.sh <duskline>
set -euo pipefail
program=$1
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
pid=""
e2e_begin "command line" pid

# Runs the program without any display; prints its status.
no_display() {
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" \
        > "$work/out.txt" 2> "$work/err.txt" || status=$?
    echo "$status"
}

[ "$(no_display --help)" = 0 ] || fail "--help did not end with status 0"
grep -q "^Usage: duskline " "$work/out.txt" || fail "--help printed no usage"
[ -s "$work/err.txt" ] && fail "--help wrote to stderr"

[ "$(no_display --version)" = 0 ] || fail "--version did not end with status 0"
grep -qx "duskline [0-9][0-9.]*" "$work/out.txt" || fail "--version printed: $(cat "$work/out.txt")"

[ "$(no_display --no-such-option photo.jpg)" = 2 ] || fail "an unknown option did not end with status 2"
grep -q "unknown option '--no-such-option'" "$work/err.txt" || fail "no word of the unknown option"
[ -s "$work/out.txt" ] && fail "the misuse wrote to stdout"

# The answers above need no X server; the rest runs in one of its own.
in_own_x_server 1280x1024x24 "$0" "$@"
unset QT_QPA_PLATFORM

echo "a shopping list" > "$work/notes.png"
"$program" "$work/notes.png" > "$work/program.txt" 2>&1 &
pid=$!
# The error box's caption is the program's name alone.
box=$(window "^duskline$") || fail "no message for a file that is no picture"
main=$(window "duskline  utility") || fail "the main window did not appear"
xdotool windowfocus --sync "$box" key Return
window_gone "$box" "the message closing on Return"
# Alive, and still showing the sample: its size read-out drawn and steady.
wait_for_size_change "$main" none "the main window showing the sample's size"
shown "$main" && kill -0 "$pid" || fail "the program ended after the message"
echo "PASS: --help, --version, misuse, and a file that is no picture"
