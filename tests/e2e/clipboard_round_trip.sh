#!/usr/bin/env bash
# End to end, in a real X server with the real clipboard: another program
# offers a picture, the real duskline pastes it, darkens it with GO, answers
# "yes  -  copy image", and the picture another program then reads back must
# be exactly the transformed one.
#
#   clipboard_round_trip.sh <duskline> <picture_tool> [scenario]
#
# Scenarios, by who offers and who reads back:
#   xclip    xclip offers a PNG and reads the PNG back; copy lists PNG, then
#            BMP, first among its formats (the default)
#   gtk      a GTK 3 program (gtk_peer.py) offers and reads, each as GTK does
#   qt       a Qt program (picture_tool offer / read) offers and reads
#   file     xclip offers the address of a JPEG file (as a file manager's
#            "Copy" does), tagged "turned 90 degrees clockwise": the picture
#            pasted is the file's, turned as a viewer shows it
#   open     no paste: the program is started with a JPEG file as "Open with"
#            starts it, tagged as in file and named "-holiday photo.jpg"
#            after "--": the picture shown is the file's, turned
#   drop-file     no paste: a GTK 3 program drags the file of scenario file
#            onto the window as a file manager does (text/uri-list), with
#            the mouse (XTEST); the drop is taken as a copy
#   drop-picture  the same with the picture itself, as an image viewer
#            drags it (PNG first)
#   profile  xclip offers a PNG with the Display P3 colour profile: the PNG
#            read back carries the same profile
#   large    xclip offers a 4000 x 3000 PNG, then leaves the clipboard empty;
#            the copy is read back the moment the program holds the
#            clipboard, while its PNG is still being encoded: it arrives in
#            pieces, and whole
# and, with the same picture, receivers at the X protocol's level
# (xlib_peer.py, python3-xlib) that read the copy back:
#   restart  giving up after a few pieces and asking again into the same
#            window and property: the whole PNG, not the rest of the last one
#   shared   two PNGs and the BMP into one window at once, none stalling the
#            others; the program's own window and the root window named as
#            receivers: refused, nothing there touched
#   dated    with a request dated before the program took the clipboard:
#            refused; dated after: answered
#   quit     the moment the program takes the clipboard, then closing the
#            program while the PNG is still being encoded: answered all the
#            same (refused), not left waiting
#   slow     a receiver that is slow but alive (a clipboard manager on a busy
#            machine) takes each of the BMP's first pieces only 6 s after it
#            came, then the PNG and the BMP at once (MULTIPLE), as slowly:
#            the whole BMP each time, the PNG's picture
#   manager  a clipboard manager saves the clipboard when the program closes:
#            it gets the whole PNG (of a picture with a camera's noise, over
#            16 MB) and the BMP
set -euo pipefail
program=$1
tool=$2
scenario=${3:-xclip}
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib.sh"
in_own_x_server 1280x1024x24 "$0" "$@"

unset QT_QPA_PLATFORM # the programs run on the X server, not offscreen
export NO_AT_BRIDGE=1  # GTK: no accessibility bus to look for
pid=""
peer_pid=""
# Ends only the processes this test started, by their ids: the user's own
# xclip (serving their real clipboard, say) is none of its business.
e2e_begin "$scenario" pid peer_pid

click() { # window x y: a click at client coordinates of the window
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# A click on the main window's button whose top edge is at top in the window
# as laid out (640 high): the buttons keep their distance to the bottom edge
# when a picture resizes the window.
click_button() { # window x top
    eval "$(xdotool getwindowgeometry --shell "$1")"
    click "$1" "$2" $((HEIGHT - 640 + $3 + 14))
}

targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null || true; }

offers() { grep -qx "$1" <<< "$(targets)"; }
# Waits until the clipboard offers the format: xclip reads a large file whole
# before it offers it, slowly on a busy machine.
wait_for_target() { wait_for "the clipboard offering $1" offers "$1"; }

# The peers below serve the clipboard in the foreground, so $! is the
# process that serves it; each ends by itself when the program copies.
in=$work/in.png
expected=$work/in.png # what the program is given, as the reader sees it
# The scenarios where the program takes an empty clipboard with a large copy.
large=""
case $scenario in large | restart | shared | dated | quit | manager | slow) large=1 ;; esac
peer() { /usr/bin/python3 "$here/xlib_peer.py" "$@"; }

case $scenario in
xclip | profile | large | restart | shared | dated | quit | manager | slow)
    if [ "$scenario" = manager ]; then # a PNG over 16 MB, the most Qt sends at once
        "$tool" make "$in" 4000 3000 noisy
    elif [ -n "$large" ]; then
        "$tool" make "$in" 4000 3000
    else
        "$tool" make "$in" 640 480 $([ "$scenario" = profile ] && echo display-p3)
    fi
    xclip -quiet -selection clipboard -t image/png -i "$in" > "$work/peer.log" 2>&1 &
    peer_pid=$!
    wait_for_target image/png
    ;;
gtk)
    "$tool" make "$in" 640 480
    /usr/bin/python3 "$here/gtk_peer.py" offer "$in" > "$work/peer.log" 2>&1 &
    peer_pid=$!
    wait_for_target image/png
    ;;
qt)
    "$tool" make "$in" 640 480
    "$tool" offer "$in" > "$work/peer.log" 2>&1 &
    peer_pid=$!
    wait_for_target image/png
    ;;
file)
    in="$work/holiday photo.jpg" # the space goes into the address as %20
    expected=$work/expected.png
    # Stored upright, 480 x 640; shown turned, 640 x 480 as in the others.
    "$tool" oriented "$in" "$expected" 480 640
    printf 'file://%s\r\n' "${in// /%20}" |
        xclip -quiet -selection clipboard -t text/uri-list -i > "$work/peer.log" 2>&1 &
    peer_pid=$!
    wait_for_target text/uri-list
    ;;
drop-file)
    in="$work/holiday photo.jpg"
    expected=$work/expected.png
    "$tool" oriented "$in" "$expected" 480 640
    ;;
drop-picture) "$tool" make "$in" 640 480 ;;
open)
    in="$work/-holiday photo.jpg" # read as an option, were it not after "--"
    expected=$work/expected.png
    "$tool" oriented "$in" "$expected" 480 640
    ;;
*) fail "no such scenario" ;;
esac

if [ "$scenario" = open ]; then
    (cd "$work" && exec "$program" -- "-holiday photo.jpg") > "$work/program.log" 2>&1 &
else
    "$program" > "$work/program.log" 2>&1 &
fi
pid=$!
main=$(window "duskline  utility") || fail "the main window did not appear"
# Drawn and laid out: the sample's size shows, and clicks land where they aim.
wait_for_size_change "$main" none "the main window drawing the sample's size"
before=$(size_shown "$main")

# Drags from the GTK program's window at the screen's top left corner to the
# middle of the main window, in steps, as a hand does.
drag_from_gtk() {
    /usr/bin/python3 "$here/gtk_peer.py" "drag-${scenario#drop-}" "$in" > "$work/peer.log" 2>&1 &
    peer_pid=$!
    wait_for "the GTK program's window showing" grep -q "ready" "$work/peer.log"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    local to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 2))
    xdotool mousemove 50 50
    wait_for "the pointer over the GTK program's window" grep -q "pointer in" "$work/peer.log"
    xdotool mousedown 1
    # At a hand's pace, not at once: the drag starts once the pointer has
    # moved a few pixels with the button down.
    for step in $(seq 1 20); do
        xdotool mousemove $((50 + (to_x - 50) * step / 20)) $((50 + (to_y - 50) * step / 20))
        sleep 0.05
    done
    wait_for "the main window accepting the drag" grep -q "accepted as" "$work/peer.log"
    xdotool mouseup 1
    wait_for "the drag's end" grep -q "dropped as" "$work/peer.log"
    grep -qx "dropped as GDK_ACTION_COPY" "$work/peer.log" ||
        fail "the drop was not taken as a copy: $(cat "$work/peer.log")"
    wait_for_size_change "$main" "$before" "the dropped picture's size showing"
    kill "$peer_pid"
    wait "$peer_pid" 2>/dev/null || true
    peer_pid=""
}

case $scenario in
open) ;;
drop-*) drag_from_gtk ;;
*) # "paste new  image" (384, 594, 138 x 28); the picture is taken, all of it,
    # once its size shows
    click_button "$main" 453 594
    wait_for_size_change "$main" "$before" "the pasted picture's size showing"
    ;;
esac
kill -0 "$pid" || fail "the program ended after the picture came in"
if [ -n "$large" ]; then
    kill "$peer_pid"
    wait "$peer_pid" 2>/dev/null || true
    peer_pid=""
fi
# An error box now would have the program's name alone as its caption.
xdotool search --onlyvisible --name "^duskline$" > /dev/null 2>&1 && fail "taking the picture showed a message"

click_button "$main" 566 593 # GO (532, 593, 69 x 29)
dialog=$(window "finished") || fail "the result dialog did not appear"
# Starts a peer that serves or watches in the background, and waits until
# it is ready.
start_peer() {
    peer "$@" > "$work/peer.log" 2>&1 &
    peer_pid=$!
    wait_for "the peer starting: $*" grep -q "ready" "$work/peer.log"
}
case $scenario in
dated) before_copy=$(peer time) ;;
quit) start_peer ask-and-close "$main" ;;
manager) start_peer manager "$work/saved.png" "$work/saved.bmp" ;;
esac
# "yes  -  copy image" (310, 8, 140 x 25)
xdotool mousemove --window "$dialog" 380 20 click 1

out=$work/out.png
if [ "$scenario" = large ]; then
    # Nobody holds the clipboard until the program does.
    end=$((SECONDS + deadline))
    until xclip -selection clipboard -t image/png -o > "$out" 2>/dev/null; do
        [ "$SECONDS" -le "$end" ] || fail "the program did not take the clipboard within $deadline s"
    done
fi

if [ "$scenario" = quit ]; then
    # The peer closes the copy message and the program.
    wait_for_end pid "the program ending when closed"
    status=0
    wait "$peer_pid" || status=$?
    peer_pid=""
    [ "$status" = 0 ] || fail "the request made while the PNG was encoded was left unanswered"
    cat "$work/peer.log"
    echo "PASS ($scenario): a request waiting for the encoder was answered as the program ended"
    exit 0
fi

# The copy message (its caption is the program's name alone): the picture is
# on the clipboard before it shows; OK is its default button.
box=$(window "^duskline$") || fail "no message after the copy"
xdotool windowfocus --sync "$box" key Return
# The window takes no close request while the message blocks it.
window_gone "$box" "the copy message, closed with Return"

case $scenario in
large) ;; # read above
gtk) /usr/bin/python3 "$here/gtk_peer.py" read "$out" || fail "GTK read no picture" ;;
qt) "$tool" read "$out" || fail "Qt read no picture" ;;
restart) peer restart "$out" || fail "asked again after giving up, no whole PNG" ;;
shared)
    peer shared "$main" "$work/shared" || fail "one window, three transfers, or foreign receivers"
    # The peer found both PNGs the same; the BMP is checked against them.
    out=$work/shared-1.png
    "$tool" same-pixels "$out" "$work/shared.bmp" || fail "the BMP is not the PNG's picture"
    ;;
dated) peer dated "$before_copy" "$out" || fail "the request's date was not respected" ;;
slow)
    peer slow "$work/slow.bmp" || fail "a slow receiver did not get the whole BMP"
    out=$work/slow.bmp.png
    "$tool" same-pixels "$out" "$work/slow.bmp" || fail "the slowly read BMP is not the PNG's picture"
    ;;
manager)
    # Closes the main window as its close box does, until it goes: Qt drops
    # a close request that comes while it is still taking the message down,
    # even after the message has left the screen, and a user clicks again.
    end=$((SECONDS + deadline))
    while shown "$main"; do
        [ "$SECONDS" -le "$end" ] || fail "the main window did not close within $deadline s"
        peer close "$main"
        for _ in $(seq 1 20); do shown "$main" && sleep 0.1; done
    done
    wait_for_end pid "the program ending when closed"
    kill "$peer_pid"
    wait "$peer_pid" 2>/dev/null || true
    peer_pid=""
    cat "$work/peer.log"
    out=$work/saved.png
    [ -s "$out" ] || fail "the clipboard manager saved no PNG"
    [ -s "$work/saved.bmp" ] || fail "the clipboard manager saved no BMP"
    "$tool" same-pixels "$out" "$work/saved.bmp" || fail "the saved BMP is not the PNG's picture"
    ;;
*) xclip -selection clipboard -t image/png -o > "$out" || fail "no picture on the clipboard" ;;
esac
"$tool" check "$expected" "$out" || fail "the copied picture is not the transformed one"
case $scenario in
xclip)
    first_two=$(targets | grep '^image/' | head -2 | tr '\n' ' ')
    [ "$first_two" = "image/png image/bmp " ] || fail "copy lists its formats as: $first_two..."
    ;;
profile) "$tool" same-profile "$in" "$out" || fail "the colour profile did not survive" ;;
esac
[ "$scenario" = manager ] || kill -0 "$pid" || fail "the program ended unexpectedly"
echo "PASS ($scenario): pasted, darkened and copied back exactly"
