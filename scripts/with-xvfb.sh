#!/usr/bin/env bash
# Runs a command in an X server of its own (Xvfb) and ends that server, by
# its process id, when the command ends. Xvfb picks a free display number
# itself (-displayfd), so that two started at once never take the same one,
# as xvfb-run -a can (the second server then fails, and the second test's
# programs talk to the first test's server until it goes).
#   scripts/with-xvfb.sh WIDTHxHEIGHTxDEPTH command [arguments...]
set -euo pipefail
screen=$1
shift
log=$(mktemp)
xvfb_pid=""
finish() {
    if [ -n "$xvfb_pid" ]; then
        # When the command failed, whether its X server had gone first, and
        # what the server said.
        if [ "${status:-0}" != 0 ]; then
            kill -0 "$xvfb_pid" 2>/dev/null ||
                echo "with-xvfb.sh: the X server (display :${display_number:-?}) had ended" >&2
            [ -s "$log" ] && { echo "--- Xvfb's log" >&2; tail -n 20 "$log" >&2; }
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$log"
}
trap finish EXIT

# The server is taken once a client can open it. On a loaded machine a new
# server has been seen to refuse every client while it ran; such a one is
# ended and another started, on the display number it then picks.
start_xvfb() {
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -screen 0 "$screen" -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 30 -u "$display_fd" display_number; then
        echo "Xvfb gave no display number within 30 s:" >&2
        cat "$log" >&2
        exit 1
    fi
    exec {display_fd}>&-
}
# Xvfb tells its display number once it listens, so one client's opening
# answers at once whether it takes clients.
opens() { DISPLAY=:$display_number xdotool getdisplaygeometry >/dev/null 2>&1; }
for attempt in 1 2 3; do
    start_xvfb
    opens && break
    echo "with-xvfb.sh: the X server on display :$display_number refused clients; starting another" >&2
    tail -n 20 "$log" >&2
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    [ "$attempt" -lt 3 ] || exit 1
done

status=0
DISPLAY=:$display_number "$@" || status=$?
exit "$status"
