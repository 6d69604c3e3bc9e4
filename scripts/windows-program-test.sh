#!/usr/bin/env bash
# Starts the Windows program (duskline.exe, `make windows`) under Wine in a
# fresh Xvfb, waits for its main window, checks on a screenshot that it shows
# the sample photograph, then closes it with Alt+F4 and checks that the
# program ends by itself with status 0. Given the Linux build's picture tool
# (tests/e2e/picture_tool.cpp) and the sample as the build decoded it, it
# also runs GO, answers "yes  -  copy image", reads the copy with xclip while
# the program runs and checks every pixel against the transform. That part
# is not yet solid: the click on the dialog sometimes comes too early, and
# Alt+F4 after it does not always reach the main window.
#   scripts/windows-program-test.sh [duskline.exe [e2e_picture_tool sample.png]]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build-windows/src/duskline.exe}")
picture_tool=${2:-}
sample=${3:-}

scripts/install-deps.sh wine64 xvfb xdotool x11-apps python3 xclip

# Debian's wine64 package keeps its loader outside PATH unless "wine" is
# installed as well.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
finish() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
    fi
    # This prefix's own server, and with it the programs it started (ours).
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT

# A display number of its own: Xvfb picks a free one and tells it.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$display_fd" display_number
exec {display_fd}>&-
export DISPLAY=:$display_number

# A throw-away Wine prefix; no Mono or Gecko installers. Wine's debugger
# stays off: it would catch a crash and keep the program's process alive.
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
SECONDS=0
"$wine" wineboot --init >"$work/wineboot.log" 2>&1
echo "Wine prefix made in ${SECONDS} s"

SECONDS=0
"$wine" "$exe" >"$work/program.log" 2>&1 &
program_pid=$!
window=""
while [ "$SECONDS" -lt 60 ]; do
    window=$(xdotool search --onlyvisible --name 'duskline  utility$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    if ! kill -0 "$program_pid" 2>/dev/null; then
        echo "FAIL: duskline.exe ended before it showed its window; its output:" >&2
        cat "$work/program.log" >&2
        exit 1
    fi
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "FAIL: duskline.exe showed no window in 60 s" >&2
    exit 1
fi
echo "window $window up in ${SECONDS} s: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# Once the sample has been painted, the window shows thousands of colours; an
# empty or unpainted one a handful.
sleep 2
xwd -silent -id "$window" >"$work/window.xwd"
python3 - "$work/window.xwd" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], "rb").read()
fields = struct.unpack(">25I", data[:100])
header_size, width, height = fields[0], fields[4], fields[5]
bits_per_pixel, bytes_per_line, ncolours = fields[11], fields[12], fields[19]
if bits_per_pixel != 32:
    sys.exit(f"FAIL: screenshot of {bits_per_pixel} bits per pixel")
pixels = data[header_size + 12 * ncolours:]
colours = {pixels[y * bytes_per_line + 4 * x : y * bytes_per_line + 4 * x + 3]
           for y in range(0, height, 2) for x in range(0, width, 2)}
print(f"screenshot {width} x {height}: {len(colours)} colours")
if len(colours) < 1000:
    sys.exit("FAIL: the window does not show the sample photograph")
PYTHON

if [ -n "$picture_tool" ]; then
    xdotool mousemove --window "$window" 566 607 click 1 # GO (532, 593, 69 x 29)
    dialog=""
    for _ in $(seq 100); do
        dialog=$(xdotool search --onlyvisible --name 'finished$' 2>/dev/null | head -1) || true
        [ -n "$dialog" ] && break
        sleep 0.2
    done
    [ -n "$dialog" ] || { echo "FAIL: no result dialog after GO" >&2; exit 1; }
    sleep 0.5
    # "yes  -  copy image" (310, 8, 140 x 25), below the caption Wine draws.
    xdotool mousemove --window "$dialog" 380 40 click 1
    copied=""
    for _ in $(seq 50); do
        copied=$(xdotool search --onlyvisible --name '^duskline$' 2>/dev/null | head -1) || true
        [ -n "$copied" ] && break
        sleep 0.2
    done
    [ -n "$copied" ] || { echo "FAIL: no message after copy" >&2; exit 1; }
    xclip -selection clipboard -t image/png -o >"$work/copied.png"
    "$picture_tool" check "$sample" "$work/copied.png"
    # Its "OK" button, centred at the bottom of the box.
    eval "$(xdotool getwindowgeometry --shell "$copied")"
    xdotool mousemove --window "$copied" $((WIDTH / 2)) $((HEIGHT - 20)) click 1
    sleep 0.5
fi

# Alt+F4 as a user closes it; the program ends by itself. A click on the
# window's background first makes it the active window (no window manager).
xdotool mousemove --window "$window" 5 5 click 1
sleep 0.3
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+F4
SECONDS=0
while kill -0 "$program_pid" 2>/dev/null && [ "$SECONDS" -lt 30 ]; do
    sleep 0.2
done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "FAIL: duskline.exe did not end within 30 s of Alt+F4; windows showing:" >&2
    xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done >&2 || true
    exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
if [ "$status" -ne 0 ]; then
    echo "FAIL: duskline.exe ended with status $status; its output:" >&2
    cat "$work/program.log" >&2
    exit 1
fi
echo "duskline.exe closed and ended with status 0 in ${SECONDS} s"
