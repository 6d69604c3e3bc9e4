#!/usr/bin/env bash
# End to end, in a real X server with the real clipboard: another program
# (xclip) offers a PNG, the real duskline pastes it, darkens it with GO,
# answers "yes  -  copy image", and the PNG that xclip then reads back must be
# exactly the transformed picture.
#
#   clipboard_round_trip.sh <duskline> <picture_tool>
set -euo pipefail
program=$1
tool=$2

if [ -z "${DISPLAY:-}" ] || [ "${E2E_INSIDE_XVFB:-}" != 1 ]; then
    exec env E2E_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

unset QT_QPA_PLATFORM # the program runs on the X server, not offscreen
work=$(mktemp -d)
pid=""
xclip_pid=""
# Ends only the processes this test started, by their ids: the user's own
# xclip (serving their real clipboard, say) is none of its business.
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xclip_pid" ] && kill "$xclip_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a window whose name matches, and prints its id.
window() {
    for _ in $(seq 1 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

click() { # window x y: a click at client coordinates of the window
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.3
}

"$tool" make "$work/in.png" 640 480
# In the foreground (-quiet) xclip does not fork away, so $! is the process
# that serves the picture; it ends by itself when the program copies.
xclip -quiet -selection clipboard -t image/png -i "$work/in.png" > "$work/xclip.log" 2>&1 &
xclip_pid=$!
offered() { grep -qx "image/png" <<< "$(xclip -selection clipboard -t TARGETS -o 2>/dev/null)"; }
for _ in $(seq 1 100); do
    offered && break
    sleep 0.1
done
offered || fail "xclip does not offer the picture"

"$program" > "$work/program.log" 2>&1 &
pid=$!
main=$(window "duskline  utility") || fail "the main window did not appear"
sleep 0.5

click "$main" 453 608 # "paste new  image" (384, 594, 138 x 28)
kill -0 "$pid" || fail "the program ended after paste"

click "$main" 566 607 # GO (532, 593, 69 x 29)
dialog=$(window "finished") || fail "the result dialog did not appear"
click "$dialog" 380 20 # "yes  -  copy image" (310, 8, 140 x 25)

# The copy message (its caption is the program's name alone): the picture is
# on the clipboard before it shows; OK is its default button.
box=$(window "^duskline$") || fail "no message after the copy"
xdotool windowfocus --sync "$box" key Return
sleep 0.3

xclip -selection clipboard -t image/png -o > "$work/out.png" || fail "no picture on the clipboard"
"$tool" check "$work/in.png" "$work/out.png" || fail "the copied picture is not the transformed one"
kill -0 "$pid" || fail "the program ended unexpectedly"
echo "PASS: pasted, darkened and copied back exactly"
