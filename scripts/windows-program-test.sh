#!/usr/bin/env bash
# The Windows program (duskline.exe, `make windows`) end to end under Wine,
# in an X server of its own with openbox and one throw-away Wine prefix:
# start-up shows the sample; the sample run and pictures an X program offers
# as PNG and as BMP are pasted, darkened, copied and read back exact with
# xclip while the program runs; what may not be pasted is refused with its
# message and nothing changes; Alt+F4 ends it (tests/e2e/windows_program.py).
#
#   scripts/windows-program-test.sh <duskline.exe> <picture_tool> <sample.jpg>
#
# picture_tool is the Linux build's e2e_picture_tool, which checks the pixels
# against the transform; sample.jpg the sample photograph the program carries
# (src/resources), which both programs decode with libjpeg-turbo.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 3 ]; then
    sed -n '2,/^set/p' "$0" | sed '$d' >&2
    exit 2
fi
scripts/install-deps.sh wine64 xvfb openbox xclip python3-xlib g++-mingw-w64-x86-64-posix
exec /usr/bin/python3 tests/e2e/windows_program.py "$@"
