#!/usr/bin/python3
"""The program in a Wayland session, end to end: weston nested in an X
server, the program on Qt's Wayland platform, and wl-copy and wl-paste on
the clipboard's other side. The keyboard drives it (Wayland lets no client
click another's window; the keys reach weston through its X window).

  drop     after a copy (Ctrl+C), which must leave drags to Qt, a GTK 3
           program on Wayland drags a file onto the window: taken as a
           copy, and the picture shows
  again    copy, close the message, copy again, drag a file in, three
           times over: the compositor tells the program of the clipboard
           whenever the keyboard moves (the message opening and closing),
           and the program must take every such word and stay alive
  paste    wl-copy offers a PNG; Ctrl+V; Ctrl+C: wl-paste reads back the
           same pixels, and the copy message stands over the main window
  stalled  a reader that takes a little of the PNG and then stops reading
           holds up neither another reader nor the window
  run      Ctrl+Enter (GO): the result dialog stands over the main window;
           Enter on "yes  -  copy image": wl-paste reads the transform of
           the picture, exact
  file     the program started with a PNG file; GO, "yes  -  copy image";
           Ctrl+S, Enter in the save dialog: the file beside the original
           holds the transform of it, exact

    wayland.py <duskline> <picture_tool>

Run inside an X server of its own (wayland.sh). Exits 0 when all passed.
"""
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_lib import Failed, Processes, end, press_keys, report, wait_steady, wait_until  # noqa: E402

from Xlib import X, display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

PROGRAM, TOOL = (os.path.abspath(a) for a in sys.argv[1:3])
HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = (1280, 900)  # weston's output, its X window at the top-left
PANEL = 40  # weston's panel at the top, with its clock, is left out of the pictures


class Session:
    def __init__(self, work):
        self.work = work
        self.d = display.Display()
        self.root = self.d.screen().root
        self.env = {**os.environ, "XDG_RUNTIME_DIR": os.path.join(work, "runtime")}
        self.processes = Processes(work, self.env)  # ended by their ids
        os.mkdir(self.env["XDG_RUNTIME_DIR"], 0o700)
        self.env["WAYLAND_DISPLAY"] = "duskline-test"
        self.start(["weston", "--backend=x11-backend.so", "--use-pixman", "--idle-time=0",
                    f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}",
                    f"--socket={self.env['WAYLAND_DISPLAY']}"], "weston.log")
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], self.env["WAYLAND_DISPLAY"])
        wait_until("weston's socket", lambda: os.path.exists(socket), 30)
        # The pointer rests inside weston's window, which then has the keys,
        # and away from where windows open.
        xtest.fake_input(self.d, X.MotionNotify, x=OUTPUT[0] - 10, y=OUTPUT[1] - 10)
        self.d.sync()
        # The output is black until weston's shell has drawn the desktop's
        # background: on a busy machine, for long enough to look settled.
        wait_until("weston's desktop drawn", lambda: any(
            self.shot()[channel::4].strip(b"\0") for channel in range(3)), 60, interval=0.1)
        self.desktop = self.settled(None, "weston's desktop")

    def start(self, args, log, env=None, stdin=subprocess.DEVNULL):
        return self.processes.start(args, log, env, stdin)

    def close(self):
        self.processes.close()

    def tool(self, *args):
        result = subprocess.run([TOOL, *args], capture_output=True, text=True)
        if result.returncode != 0:
            raise Failed(f"picture_tool {' '.join(args)}: {result.stdout}{result.stderr}".strip())
        return result.stdout.strip()

    def shot(self):
        """weston's output below its panel, as rows of 4-byte pixels."""
        image = self.root.get_image(0, PANEL, OUTPUT[0], OUTPUT[1] - PANEL, X.ZPixmap, 0xFFFFFFFF)
        return image.data

    def settled(self, before, what, timeout=60):
        """The output once it differs from before and has stopped changing."""
        return wait_steady(what, self.shot, before, timeout, interval=0.3)

    def changed(self, a, b, tallest_block=False):
        """The rectangle (left, top, right, bottom) of the pixels that
        differ between two shots, or None. With tallest_block, of the
        tallest run of changed rows only: a new window, not the title bar
        and focus frame of the one it took the keyboard from."""
        stride = OUTPUT[0] * 4
        row = lambda data, y: data[y * stride:(y + 1) * stride]
        pixel = lambda data, x, y: data[y * stride + 4 * x: y * stride + 4 * x + 3]
        rows = [y for y in range(len(a) // stride) if row(a, y) != row(b, y)]
        if tallest_block and rows:
            runs = [[rows[0]]]
            for y in rows[1:]:
                (runs[-1].append if y == runs[-1][-1] + 1 else lambda y: runs.append([y]))(y)
            rows = max(runs, key=len)
        if not rows:
            return None
        columns = [x for x in range(OUTPUT[0])
                   if any(pixel(a, x, y) != pixel(b, x, y) for y in rows[::4])]
        return (min(columns), min(rows) + PANEL, max(columns), max(rows) + PANEL)

    def wait_active(self, reference, window, timeout=30):
        """Waits until the window's title bar looks as in reference, a shot
        taken while it had the keyboard: weston gives the keyboard back to a
        window a while after the one above it has gone, and keys sent
        meanwhile are lost."""
        stride = OUTPUT[0] * 4
        top = window[1] - PANEL + 4

        def title(data):
            return [data[y * stride + 4 * window[0]: y * stride + 4 * window[2]]
                    for y in range(top, top + 16)]
        wanted = title(reference)
        wait_until("the main window taking the keyboard again",
                   lambda: title(self.shot()) == wanted, timeout, interval=0.1)

    def keys(self, *names):
        press_keys(self.d, *names)

    def drag(self, start, end, peer_log, steps=20):
        """Drags with the left button from start to end, in steps, as a
        hand does; the positions are on the X screen. The source, a GTK
        program, says in peer_log when the pointer is over it and when a
        target takes the drag.

        weston's X11 back end moves its pointer by the X pointer's motion,
        not to its position, and stops it at its output's edges: the two
        drift apart. Pushing the pointer into two opposite corners of the
        output first brings weston's pointer back under the X pointer."""
        here = self.root.query_pointer()
        far = (OUTPUT[0] - 1, OUTPUT[1] - 1)
        self.glide((here.root_x, here.root_y), far, steps)
        self.glide(far, (0, 0), steps)
        self.glide((0, 0), start, steps)

        def pointer_in():
            with open(peer_log) as f:
                said = [line.strip() for line in f if line.startswith("pointer ")]
            return said and said[-1] == "pointer in"
        wait_until("the pointer over the GTK program's window", pointer_in)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        self.d.sync()
        self.glide(start, end, steps)
        wait_until("the main window taking the drag",
                   lambda: "accepted as" in open(peer_log).read())
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def glide(self, start, end, steps):
        """At a hand's pace: a drag starts once the pointer has moved a few
        pixels with the button down, not at a jump."""
        for step in range(1, steps + 1):
            xtest.fake_input(self.d, X.MotionNotify,
                             x=start[0] + (end[0] - start[0]) * step // steps,
                             y=start[1] + (end[1] - start[1]) * step // steps)
            self.d.sync()
            time.sleep(0.05)

    def paste_bytes(self):
        """What wl-paste reads as PNG. weston has no clipboard protocol for
        programs without a window: wl-paste (as wl-copy) shows one for a
        moment to take the keyboard focus, which comes back to the program a
        little later. Keys sent before then are lost: wait_active() first."""
        result = subprocess.run(["wl-paste", "--no-newline", "--type", "image/png"],
                                env=self.env, capture_output=True, timeout=60)
        return result.stdout if result.returncode == 0 else b""


def copies_and_drops(session, program, work, active, main_window, rounds=3):
    """Copies, closes the copy message, copies and closes again, then takes
    a file dragged from a GTK program, rounds times over. active: a shot of
    the main window with the keyboard, showing the window's picture as it
    is. Returns a shot at the end."""
    dragged = os.path.join(work, "dragged-again.png")
    session.tool("make", dragged, "640", "480", "noisy")

    def alive(what):
        if program.poll() is not None:
            raise Failed(f"the program ended ({program.returncode}) {what}")

    shown = active
    for round in range(1, rounds + 1):
        for copy in ("a copy", "a second copy"):
            session.keys("Control_L", "c")
            boxed = session.settled(shown, f"the message of {copy} showing (round {round})")
            session.keys("Return")
            shown = session.settled(boxed, f"the message of {copy} closing (round {round})")
            session.wait_active(active, main_window)
            alive(f"after {copy} (round {round})")
        peer_log = os.path.join(work, f"peer-again-{round}.log")
        peer = session.start(["/usr/bin/python3", os.path.join(HERE, "gtk_peer.py"), "drag-file",
                              dragged], os.path.basename(peer_log),
                             env={**session.env, "GDK_BACKEND": "wayland"})
        wait_until("the GTK program's window", lambda: "ready" in open(peer_log).read(), 30)
        with_peer = session.settled(shown, f"the GTK program's window showing (round {round})")
        source = session.changed(shown, with_peer, tallest_block=True)
        start = ((source[0] + source[2]) // 2, (source[1] + source[3]) // 2)
        target = ((3 * main_window[0] + main_window[2]) // 4, (main_window[1] + main_window[3]) // 2)
        session.drag(start, target, peer_log)
        wait_until(f"the drop's end (round {round})",
                   lambda: "dropped as" in open(peer_log).read(), 30)
        if "dropped as GDK_ACTION_COPY" not in open(peer_log).read():
            raise Failed(f"the drop of round {round} was not taken: " + open(peer_log).read())
        peer.kill()
        peer.wait()
        shown = session.settled(with_peer, f"the GTK program's window gone (round {round})")
        session.wait_active(active, main_window)
        alive(f"after the drop (round {round})")
        # As it stands now, the main window's title bar lit again.
        shown = session.settled(None, f"the main window with the keyboard (round {round})")
    log = open(os.path.join(work, "program.log"), errors="replace").read()
    if "fatal error" in log or "not a valid new object id" in log:
        raise Failed("the program's connection to the compositor failed")
    return shown


def inside(inner, outer):
    cx, cy = (inner[0] + inner[2]) / 2, (inner[1] + inner[3]) / 2
    return outer[0] <= cx <= outer[2] and outer[1] <= cy <= outer[3]


def main():
    work = tempfile.mkdtemp(prefix="duskline-wayland-")
    session = Session(work)
    try:
        picture = os.path.join(work, "offered.png")
        # Noisy, so that its PNG is many times what a pipe holds.
        session.tool("make", picture, "1280", "1200", "noisy")
        program = session.start([PROGRAM], "program.log",
                                env={**session.env, "QT_QPA_PLATFORM": "wayland"})
        shown = session.settled(session.desktop, "the main window showing")
        main_window = session.changed(session.desktop, shown)
        print(f"ok: the main window shows at {main_window}")

        # drop, after a copy: the program's data device for the copy is gone
        session.keys("Control_L", "c")
        boxed = session.settled(shown, "the copy message showing")
        session.keys("Return")
        session.settled(boxed, "the copy message closing")
        session.wait_active(shown, main_window)
        before = session.shot()
        dragged = os.path.join(work, "dragged.png")
        session.tool("make", dragged, "640", "480", "noisy")
        peer = session.start(["/usr/bin/python3", os.path.join(HERE, "gtk_peer.py"), "drag-file",
                              dragged], "peer.log", env={**session.env, "GDK_BACKEND": "wayland"})
        peer_log = os.path.join(work, "peer.log")
        wait_until("the GTK program's window", lambda: "ready" in open(peer_log).read(), 30)
        with_peer = session.settled(before, "the GTK program's window showing")
        source = session.changed(before, with_peer, tallest_block=True)
        start = ((source[0] + source[2]) // 2, (source[1] + source[3]) // 2)
        # In the main window's left half, clear of the GTK window.
        target = ((3 * main_window[0] + main_window[2]) // 4, (main_window[1] + main_window[3]) // 2)
        session.drag(start, target, peer_log)
        wait_until("the drop's end", lambda: "dropped as" in open(peer_log).read())
        if "dropped as GDK_ACTION_COPY" not in open(peer_log).read():
            raise Failed("the drop was not taken as a copy: " + open(peer_log).read())
        dropped = session.settled(with_peer, "the dropped picture showing")
        end(peer)
        shown = session.settled(dropped, "the GTK program's window gone")
        session.wait_active(before, main_window)
        session.keys("Control_L", "c")
        boxed = session.settled(shown, "the copy message showing")
        box = session.changed(shown, boxed, tallest_block=True)
        took = os.path.join(work, "took.png")
        with open(took, "wb") as f:
            f.write(wait_until("wl-paste reading the copy", session.paste_bytes, 60))
        session.tool("same-pixels", dragged, took)
        session.wait_active(boxed, box)
        session.keys("Return")
        session.settled(boxed, "the copy message closing")
        session.wait_active(before, main_window)
        print("ok: after a copy, a file dragged from a GTK program on Wayland is taken as a copy: "
              "the program copies its pixels")

        # again
        shown = copies_and_drops(session, program, work, before, main_window)
        print("ok: copy, close the message, copy again, drag a file in, three times over: "
              "every drop taken, the program alive")

        # paste
        with open(picture, "rb") as f:
            png = f.read()
        with open(picture, "rb") as f:
            offer = session.start(["wl-copy", "--foreground", "--type", "image/png"],
                                  "wl-copy.log", stdin=f)
        wait_until("wl-copy offering the PNG", lambda: session.paste_bytes() == png, 30,
                   interval=0.2)
        session.wait_active(before, main_window)
        session.keys("Control_L", "v")
        pasted = session.settled(shown, "the pasted picture showing")
        main_window = session.changed(session.desktop, pasted)
        session.keys("Control_L", "c")
        # wl-copy ends once another program has taken the clipboard.
        wait_until("the program taking the clipboard", lambda: offer.poll() is not None, 60)
        boxed = session.settled(pasted, "the copy message showing")
        box = session.changed(pasted, boxed)
        copied = os.path.join(work, "copied.png")
        with open(copied, "wb") as f:
            f.write(wait_until("wl-paste reading the copy", session.paste_bytes, 60))
        session.tool("same-pixels", picture, copied)
        print("ok: a PNG from wl-copy pasted (Ctrl+V) and copied (Ctrl+C): wl-paste reads the same pixels")
        if box is None or not inside(box, main_window):
            raise Failed(f"the copy message at {box} does not stand over the main window at {main_window}")
        print(f"ok: the copy message stands over the main window (at {box})")

        # stalled: wl-paste copies into a pipe that nobody reads, and stops
        # reading the program's once that pipe is full.
        reader, writer = os.pipe()
        stalled = session.processes.adopt(subprocess.Popen(
            ["wl-paste", "--no-newline", "--type", "image/png"],
            env=session.env, stdout=writer, stderr=subprocess.DEVNULL))
        os.close(writer)

        def in_pipe():
            return struct.unpack("i", fcntl.ioctl(reader, termios.FIONREAD, b"\0" * 4))[0]
        wait_steady("the stalled reader filling its pipe and stopping", in_pipe, 0, interval=0.3)
        with open(copied, "rb") as f:
            whole = f.read()
        if session.paste_bytes() != whole:
            raise Failed("a second reader did not get the whole PNG while the first had stopped reading")
        if stalled.poll() is not None:
            raise Failed("the stalled reader ended: it did not stop halfway")
        print(f"ok: a reader stopped after part of the {len(whole)}-byte PNG; another read it all")
        session.wait_active(boxed, session.changed(pasted, boxed, tallest_block=True))
        session.keys("Return")
        back = session.settled(boxed, "the copy message closing")
        print("ok: the window still answers (Enter closed the copy message)")
        end(stalled)
        os.close(reader)

        # run
        session.wait_active(pasted, main_window)
        session.keys("Control_L", "Return")
        asked = session.settled(back, "the result dialog showing")
        dialog = session.changed(back, asked)
        if dialog is None or not inside(dialog, main_window):
            raise Failed(f"the result dialog at {dialog} does not stand over the main window at {main_window}")
        print(f"ok: the result dialog stands over the main window (at {dialog})")
        # The clipboard holds the copy made above until the result replaces it.
        with open(copied, "rb") as f:
            before = f.read()
        session.keys("Return")  # "yes  -  copy image", focused first
        result = wait_until("the result on the clipboard",
                            lambda: (b := session.paste_bytes()) != before and b, 60, interval=0.2)
        darkened = os.path.join(work, "darkened.png")
        with open(darkened, "wb") as f:
            f.write(result)
        print("ok: GO, \"yes  -  copy image\": " + session.tool("check", picture, darkened))
        session.keys("Return")

        # file
        end(program)
        gone = session.settled(None, "the program's windows gone")
        photos = os.path.join(work, "photos")
        os.mkdir(photos)
        opened = os.path.join(photos, "beach.png")
        session.tool("make", opened, "900", "600")
        session.start([PROGRAM, opened], "program-file.log",
                      env={**session.env, "QT_QPA_PLATFORM": "wayland"})
        shown = session.settled(gone, "the main window showing the opened file")
        main_window = session.changed(gone, shown)
        session.keys("Control_L", "Return")
        asked = session.settled(shown, "the result dialog showing")
        session.keys("Return")  # "yes  -  copy image"
        boxed = session.settled(asked, "the copy message showing")
        session.keys("Return")
        back = session.settled(boxed, "the copy message closing")
        session.wait_active(shown, main_window)
        session.keys("Control_L", "s")
        session.settled(back, "the save dialog showing")
        session.keys("Return")  # the name offered: beside the original
        saved = os.path.join(photos, "beach-darkened.png")
        wait_until("the saved file", lambda: os.path.exists(saved), 30)
        print("ok: opened from the command line, GO, saved with Ctrl+S beside the original: " +
              session.tool("check", opened, saved))
    except Failed as failure:
        report(failure, work, ("program.log", "weston.log", "peer.log"))
        return 1
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
    print("PASS: the program in a Wayland session")
    return 0


if __name__ == "__main__":
    sys.exit(main())
