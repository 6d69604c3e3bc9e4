#!/usr/bin/python3
"""The copy of a 6000 x 4000 photograph in a Wayland session, timed as a
user lives it: weston nested in the X server this is started in, the program
on Qt's Wayland platform with the photograph opened from its file, Ctrl+C,
and the time until wl-paste holds the whole PNG. The same copy on X11 is in
desktop_bench.py ("yes  -  copy image" until xclip holds the whole PNG).

    wayland_copy_bench.py <duskline> <picture_tool> <photo.png> [runs]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import wayland  # noqa: E402
from e2e_lib import wait_until  # noqa: E402


def main():
    program, photo = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[3])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    work = tempfile.mkdtemp(prefix="duskline-wayland-bench-")
    session = wayland.Session(work)
    try:
        size = os.path.getsize(photo)
        session.start([program, photo], "program.log",
                      env={**session.env, "QT_QPA_PLATFORM": "wayland"})
        shown = session.settled(session.desktop, "the photograph showing", timeout=120)
        window = session.changed(session.desktop, shown)
        times = []
        for _ in range(runs):
            session.wait_active(shown, window)
            pressed = time.monotonic()
            session.keys("Control_L", "c")
            # wl-paste gets the whole PNG once the program has taken the
            # clipboard and written it: asked until it does.
            def whole():
                result = subprocess.run(["wl-paste", "--no-newline", "--type", "image/png"],
                                        env=session.env, capture_output=True, timeout=120)
                return len(result.stdout) > size // 2 and time.monotonic()
            held = wait_until("wl-paste holding the PNG", whole, 120, interval=0.01)
            times.append(held - pressed)
            time.sleep(1.5)  # the keyboard back from wl-paste
            session.keys("Return")  # the copy message
            time.sleep(1.0)
            # Someone else's copy, so that the next Ctrl+C is a copy afresh.
            subprocess.run(["wl-copy", "--type", "text/plain", "x"], env=session.env)
            time.sleep(1.0)
        ms = ", ".join(f"{t * 1000:.0f}" for t in times)
        print(f"| Ctrl+C until wl-paste holds the whole PNG (Wayland, weston) | {ms} ms |")
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
