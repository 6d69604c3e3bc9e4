#!/usr/bin/env bash
# Builds duskline_core and its unit tests for 64-bit Windows with MinGW-w64
# and runs them under Wine, so that the exact arithmetic is checked with the
# Windows ABI and C runtime too; also Windows' clipboard, whose test pastes
# and copies on Wine's own clipboard. Needs no display.
#   scripts/windows-core-tests.sh [build directory, default build-windows]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

scripts/install-deps.sh g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64

# Debian's wine64 package keeps its loader outside PATH unless "wine" is
# installed as well.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# A throw-away Wine prefix; no X server, no Mono or Gecko installers. Wine's
# debugger stays off: it would catch a crashing test and exit with 0.
wine_home=$(mktemp -d)
export WINEPREFIX=$wine_home/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
finish() {
    "$wineserver" -w || true # this prefix's server ends by itself once idle
    rm -rf "$wine_home"
}
trap finish EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DDUSKLINE_WINDOWS_CODECS_DIR="${DUSKLINE_WINDOWS_CODECS_DIR:-$PWD/build-windows-codecs}" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
    -DDUSKLINE_CORE_ONLY=ON -DDUSKLINE_GTEST_SOURCE=/usr/src/googletest
cmake --build "$build" -j "${JOBS:-$(nproc)}"

# Makes the prefix once, rather than inside the first test. Its complaint
# about syswow64 concerns 32-bit programs, of which there are none.
"$wine" wineboot --init
cd "$build"
ctest --output-on-failure --no-tests=error --timeout 900 -j "${JOBS:-$(nproc)}"
