#!/usr/bin/env bash
# duskline-cli's tests (tests/cli) run on the Windows build, duskline-cli.exe
# (`make windows`), under Wine in a throw-away prefix: its option errors,
# refusals, a bad file among good ones, its progress lines and Ctrl+C, and
# its results for a PNG, a PNG with transparency, a JPEG that streams and a
# JPEG with a colour profile and an orientation tag, byte for byte equal to
# the Linux window's open, GO and save. Needs no display.
#
#   scripts/windows-cli-test.sh <duskline-cli.exe> <cli_test>
#
# cli_test is the Linux build's test program (tests/cli/cli_test.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
    sed -n '2,/^set/p' "$0" | sed '$d' >&2
    exit 2
fi
exe=$(realpath "$1")
cli_test=$(realpath "$2")
scripts/install-deps.sh wine64

# Debian's wine64 package keeps its loader outside PATH unless "wine" is
# installed as well.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Wine's debugger stays off: it would catch a crash and exit with 0.
wine_home=$(mktemp -d)
export WINEPREFIX=$wine_home/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
finish() {
    "$wineserver" -k 2>/dev/null || true # this prefix's server and its programs
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$wine_home"
}
trap finish EXIT

# The prefix's server kept up for the whole run (started by a test's own
# run, it would hold that run's output open after it), and the prefix made
# once, not inside the first test.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot --init
DUSKLINE_CLI_EXE=$exe WINE=$wine QT_QPA_PLATFORM=offscreen "$cli_test"
