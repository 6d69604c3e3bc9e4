#!/usr/bin/env bash
# Runs every end-to-end test (ctest label e2e) of a build REPEAT times, on a
# loaded machine: two busy loops take a core each, and a second X server
# runs the program of its own, whose window is resized over and over (each
# size a new layout and a repaint of the picture). A test that waits for a
# time instead of for what it needs fails here. Ends what it started by the
# processes' ids.
#   scripts/e2e-repeat.sh <build directory> [ctest arguments...]
# REPEAT (10 unless set) runs of each; a test stops at its first failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The second X server's program, run inside it (through with-xvfb.sh): the
# program, its window resized until this script is ended.
if [ "${1:-}" = --busy-display ]; then
    program=$2
    "$program" > /dev/null 2>&1 &
    program_pid=$!
    trap 'kill "$program_pid" 2>/dev/null || true; exit 0' TERM INT
    # xdotool waits until the window shows.
    main=$(timeout 120 xdotool search --sync --onlyvisible --name "duskline  utility" | head -1)
    [ -n "$main" ] || { echo "the loading program's window did not show within 120 s" >&2; exit 1; }
    echo $$ > "$3" # through the pipe the script reads
    while kill -0 "$program_pid" 2>/dev/null; do
        for size in "900 640" "1200 900" "700 700"; do
            xdotool windowsize "$main" $size 2>/dev/null || true
        done
    done
    exit 0
fi

build=$1
shift
[ -x "$build/src/duskline" ] || { echo "no program in $build: build it first" >&2; exit 2; }
work=$(mktemp -d)
busy_pids=()
display_pid=""
display_loader=""
finish() {
    for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    # The loader ends its program; with-xvfb.sh then ends its server.
    [ -n "$display_loader" ] && kill "$display_loader" 2>/dev/null || true
    [ -n "$display_pid" ] && wait "$display_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

for _ in 1 2; do
    (while :; do :; done) &
    busy_pids+=($!)
done
mkfifo "$work/loader.pid"
"$here/with-xvfb.sh" 1280x1024x24 "$0" --busy-display "$(cd "$build" && pwd)/src/duskline" \
    "$work/loader.pid" &
display_pid=$!
exec {ready}<> "$work/loader.pid" # opened both ways, so neither end blocks
display_loader=""
read -r -t 120 -u "$ready" display_loader ||
    { echo "the second X server's program did not show within 120 s" >&2; exit 1; }

echo "Loaded: busy loops ${busy_pids[*]}, a second X server with its program (loader $display_loader)."
cd "$build"
ctest -L e2e --no-tests=error --repeat "until-fail:${REPEAT:-10}" -j2 --output-on-failure "$@"
