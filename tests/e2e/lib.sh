# What the end-to-end shell tests share (sourced, with bash): the X server of
# their own, the processes they started ended by their ids, waiting with a
# deadline for what a user would see, and the failure report.
#
# A test never waits a fixed time to be sure. It waits until what it expects
# shows, for at most $deadline seconds (a minute, or E2E_DEADLINE): a step
# that takes a blink on a quiet machine takes seconds on a loaded one under
# the sanitizers, and only a stuck run should fail.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
deadline=${E2E_DEADLINE:-60}
export PYTHONDONTWRITEBYTECODE=1 # no __pycache__ in the source tree

# Runs the calling script again inside an X server of its own, unless it
# runs in one already; the command runs there in place of the script (and
# its work directory, if it has one yet, goes: exec skips the exit trap).
#   in_own_x_server WIDTHxHEIGHTxDEPTH command [arguments...]
in_own_x_server() {
    if [ -z "${DISPLAY:-}" ] || [ "${E2E_INSIDE_XVFB:-}" != 1 ]; then
        [ -n "${work:-}" ] && rm -rf "$work"
        exec env E2E_INSIDE_XVFB=1 "$e2e_here/../../scripts/with-xvfb.sh" "$@"
    fi
}

# Makes the work directory ($work) and ends, when the script does, the
# processes whose ids the named variables hold (each empty once it has
# ended by itself): what else runs on the machine is none of the test's
# business.
#   e2e_begin name pid_variable...
e2e_begin() {
    e2e_name=$1
    shift
    e2e_pid_variables=("$@")
    work=$(mktemp -d)
    trap e2e_end EXIT
}

e2e_end() {
    local name id
    for name in "${e2e_pid_variables[@]}"; do
        id=${!name:-}
        # Only a child of this script: the id of one that ended by itself
        # may have gone to another program since (they wrap round quickly
        # on a busy machine).
        [ -n "$id" ] && [ "$(ps -o ppid= -p "$id" 2>/dev/null | tr -d ' ')" = "$$" ] &&
            kill "$id" 2>/dev/null || true
    done
    rm -rf "$work"
}

# Says what failed, shows the logs in the work directory, and ends the test.
fail() {
    echo "FAIL ($e2e_name): $*" >&2
    local log
    for log in "$work"/*.log "$work"/*.txt; do
        [ -s "$log" ] && { echo "--- ${log##*/}" >&2; tail -c 3000 "$log" >&2; }
    done
    exit 1
}

# Waits until the command succeeds; fails the test, saying what was awaited,
# when it does not within the deadline.
#   wait_for what command [arguments...]
wait_for() {
    local what=$1 end=$((SECONDS + deadline))
    shift
    until "$@"; do
        [ "$SECONDS" -le "$end" ] || fail "$what: not within $deadline s"
        sleep 0.1
    done
}

# Prints the id of a shown window whose name matches, once there is one;
# returns 1 when none shows within the deadline.
window() {
    local id end=$((SECONDS + deadline))
    while [ "$SECONDS" -le "$end" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

shown() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
not_shown() { ! shown "$1"; }

# Waits until the window is no longer shown (closed, or gone).
window_gone() { wait_for "$2" not_shown "$1"; } # id what

# Waits until the process ends by itself, and takes its status; then
# empties the variable that held its id.
#   wait_for_end pid_variable what
wait_for_end() {
    local name=$1
    ended() { ! kill -0 "${!name}" 2>/dev/null; }
    wait_for "$2" ended
    wait "${!name}" 2>/dev/null || true
    printf -v "$name" ''
}

# The main window's picture size read-out ("640 x 480   100%", at 724, 604 as
# laid out, 120 x 16; it keeps its distance to the window's bottom edge),
# which the window writes last when it takes a picture: a digest of what it
# shows, and a wait until that changes and stays.
size_label=(724 -36 120 16)
size_shown() { /usr/bin/python3 "$e2e_here/e2e_lib.py" region "$1" "${size_label[@]}"; } # window
wait_for_size_change() { # window digest-before what
    /usr/bin/python3 "$e2e_here/e2e_lib.py" wait-change "$1" "${size_label[@]}" "$2" "$3" \
        "$deadline" || fail "$3"
}
