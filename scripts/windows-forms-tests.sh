#!/usr/bin/env bash
# Builds the main window's behaviour tests (tests/forms, driven through
# tests/ui) for 64-bit Windows on the Win32 front end with MinGW-w64, and runs
# them under Wine in a fresh Xvfb. Its screen is the largest on which the
# window opens at its smaller size, as on Qt's offscreen screen, so that the
# same tests expect the same window on both front ends; unlike the offscreen
# screen it has room for the window (Windows keeps a window within the
# screen's size). No window manager: Wine then waits 2 s for every window
# that closes (about a minute in all), but openbox took the activation away
# from the modal windows the tests answer.
# Without test options two short passes follow on screens Windows scales to
# 150 % and 200 % (144 and 192 DPI, with 1.5 and 2 times the pixels each way,
# so that the window opens at the same size in the program's own pixels): the
# tests of the scaled screen, and the window as it opens. FORMS_SCREEN_DPI=144
# or 192 runs the given tests in that pass alone.
#   scripts/windows-forms-tests.sh [build directory [test options, e.g. --gtest_filter=...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows-forms}
[ $# -gt 0 ] && shift

# Debian's wine64 package keeps its loader outside PATH unless "wine" is
# installed as well.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Built first, then run again in an X server of its own.
if [ "${FORMS_INSIDE_XVFB:-}" != 1 ]; then
    scripts/install-deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 xvfb
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DDUSKLINE_WINDOWS_CODECS_DIR="${DUSKLINE_WINDOWS_CODECS_DIR:-$PWD/build-windows-codecs}" \
        -DDUSKLINE_UI=win32 -DDUSKLINE_GTEST_SOURCE=/usr/src/googletest
    cmake --build "$build" -j "${JOBS:-$(nproc)}" --target forms_main_window_test
    scaled_screen() { echo "$((1430 * $1 / 96))x$((1020 * $1 / 96))x24"; }
    if [ -n "${FORMS_SCREEN_DPI:-}" ]; then
        exec env FORMS_INSIDE_XVFB=1 scripts/with-xvfb.sh "$(scaled_screen "$FORMS_SCREEN_DPI")" \
            "$0" "$build" "$@"
    fi
    status=0
    if [ $# -eq 0 ]; then
        # Unscaled, those of the scaled screen would only skip themselves.
        FORMS_INSIDE_XVFB=1 scripts/with-xvfb.sh 1430x1020x24 "$0" "$build" \
            --gtest_filter='-ScaledScreenTest.*' || status=$?
        for dpi in 144 192; do
            FORMS_INSIDE_XVFB=1 FORMS_SCREEN_DPI=$dpi scripts/with-xvfb.sh "$(scaled_screen $dpi)" \
                "$0" "$build" --gtest_filter='ScaledScreenTest.*:MainWindowTest.OpensInItsDesignedState' ||
                status=$?
        done
    else
        FORMS_INSIDE_XVFB=1 scripts/with-xvfb.sh 1430x1020x24 "$0" "$build" "$@" || status=$?
    fi
    exit "$status"
fi
test_program=$(realpath "$build/tests/forms_main_window_test.exe")

work=$(mktemp -d)
finish() {
    # This prefix's own server, and with it the programs it started (ours).
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# A throw-away Wine prefix; no Mono or Gecko installers. Wine's debugger
# stays off: it would catch a crashing test and exit with 0. English
# messages: the tests read the buttons' texts.
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
SECONDS=0
"$wine" wineboot --init >"$work/wineboot.log" 2>&1
if [ -n "${FORMS_SCREEN_DPI:-}" ]; then
    # Wine reads the screen's DPI when its server starts.
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$FORMS_SCREEN_DPI" /f >>"$work/wineboot.log" 2>&1
    "$wineserver" -w
    echo "the screen has $FORMS_SCREEN_DPI DPI"
fi
echo "Wine prefix made in ${SECONDS} s"

# A test that waits for ever fails here, in bounded time, not in CI's limit.
SECONDS=0
status=0
timeout 900 "$wine" "$test_program" "$@" || status=$?
[ "$status" -eq 124 ] && echo "the behaviour tests did not finish within 900 s" >&2
echo "the behaviour tests ran under Wine in ${SECONDS} s"
exit "$status"
