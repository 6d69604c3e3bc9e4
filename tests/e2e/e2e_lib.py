"""What every end-to-end test needs, on X11, on Wayland and under Wine: an X
server of its own, processes ended by their ids, waiting with a deadline,
windows found by their names, and a failure report with the logs.

A test never waits a fixed time to be sure: it waits until what it expects
shows, with a deadline that only a stuck run reaches, and a message saying
what did not come.

Run as a program, it serves the shell tests (lib.sh):

  e2e_lib.py region <window> <x> <y> <width> <height>
      prints a digest of what the window shows there (y < 0: from its
      bottom edge), or "none" while it shows nothing there
  e2e_lib.py wait-change <window> <x> <y> <width> <height> <digest> <what> [seconds]
      waits until what shows there differs from digest and stays put

Runs with Debian's Python (/usr/bin/python3), which has python3-xlib.
"""
import hashlib
import os
import select
import subprocess
import sys
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree from here on

# What a test allows for what it waits for: on a loaded machine, under the
# sanitizers, a step that takes a blink on a quiet one takes seconds. Only
# a stuck run reaches it.
DEADLINE_SECONDS = 60


class Failed(Exception):
    pass


def wait_until(what, check, timeout=DEADLINE_SECONDS, interval=0.02):
    """check()'s first true value, asked until timeout seconds have gone."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"{what}: not within {timeout} s")
        time.sleep(interval)


def wait_steady(what, look, changed_from, timeout=DEADLINE_SECONDS, interval=0.05):
    """What look() returns once it differs from changed_from and has stayed
    the same for two looks in a row (not a frame of a change still going)."""
    last = None

    def steady():
        nonlocal last
        now = look()
        done = now is not None and now == last and now != changed_from
        last = now
        return (now,) if done else None

    return wait_until(what, steady, timeout, interval)[0]


def press_keys(d, *names):
    """Presses the keys together, in order, and lets them go, through the
    XTEST extension of the display d: they go where the X server sends keys."""
    codes = [d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


class Processes:
    """The processes a test started, each logging into its work directory;
    closing ends those still running, by their ids, newest first."""

    def __init__(self, work, env=None):
        self.work = work
        self.env = env if env is not None else dict(os.environ)
        self.started = []

    def start(self, args, log, env=None, stdin=subprocess.DEVNULL):
        process = subprocess.Popen(args, env=env or self.env, stdin=stdin,
                                   stdout=open(os.path.join(self.work, log), "ab"),
                                   stderr=subprocess.STDOUT)
        self.started.append(process)
        return process

    def adopt(self, process):
        self.started.append(process)
        return process

    def close(self):
        for process in reversed(self.started):
            end(process)


def end(process):
    """Ends a process this test started, by its id, and waits for it."""
    if process.poll() is None:
        process.kill()
    process.wait()


def start_xvfb(processes, screen="1280x1024x24"):
    """Starts an X server of its own (Xvfb, which picks a free display
    number itself) among processes; returns its display's name."""
    reading, writing = os.pipe()
    xvfb = processes.adopt(subprocess.Popen(
        ["Xvfb", "-displayfd", str(writing), "-screen", "0", screen, "-nolisten", "tcp"],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(processes.work, "xvfb.log"), "ab"),
        pass_fds=(writing,),
    ))
    os.close(writing)
    number = b""
    deadline = time.monotonic() + 30
    try:
        while not number.endswith(b"\n"):
            if not select.select([reading], [], [], max(0, deadline - time.monotonic()))[0]:
                raise Failed("Xvfb gave no display number within 30 s")
            piece = os.read(reading, 16)
            if not piece:
                raise Failed(f"Xvfb ended (status {xvfb.wait()}) before it gave a display number")
            number += piece
    finally:
        os.close(reading)
    return ":" + number.decode().strip()


def report(failure, work, logs, tail=3000):
    """Prints the failure and the end of each log the test kept."""
    print(f"FAIL: {failure}", file=sys.stderr)
    for log in logs:
        path = os.path.join(work, log)
        if os.path.exists(path):
            with open(path, errors="replace") as f:
                print(f"--- {log}\n" + f.read()[-tail:], file=sys.stderr)


class Window:
    """A top-level X window of the program, and where its client area (the
    part the program draws) lies in it. Wine draws the caption and border of
    some windows itself, inside the X window (the result dialog, a tool
    window), and leaves those of others to the window manager: given the
    client size, where it lies is worked out; without, the X window is taken
    for the client area."""

    def __init__(self, desktop, x_window, client_size=None):
        self.desktop = desktop
        self.x = x_window
        self.left = self.top = self.right = self.bottom = 0
        if client_size is not None:
            g = x_window.get_geometry()
            border = (g.width - client_size[0]) // 2
            self.left = self.right = self.bottom = border
            self.top = g.height - client_size[1] - border

    @property
    def id(self):
        return self.x.id

    def client_size(self):
        g = self.x.get_geometry()
        return (g.width - self.left - self.right, g.height - self.top - self.bottom)

    def viewable(self):
        try:
            return self.x.get_attributes().map_state == X.IsViewable
        except Exception:
            return False


class Desktop:
    """Drives programs on an X server as a user does, through the XTEST
    extension. Before a click or a key it asks the window whether it answers
    (_NET_WM_PING): Wine answers only once the window's thread has taken
    every X event sent before, so the click lands where Wine knows the
    window to be."""

    def __init__(self, display_name):
        self.d = display.Display(display_name)
        self.root = self.d.screen().root
        # Wine answers a ping to the root window, to those who watch what
        # happens to its children.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping_atom = self.d.intern_atom("_NET_WM_PING")
        self.active_atom = self.d.intern_atom("_NET_ACTIVE_WINDOW")
        self.clipboard = self.d.intern_atom("CLIPBOARD")
        self.serial = 0

    def _titled(self, title, viewable_only):
        found = []

        def visit(window):
            try:
                children = window.query_tree().children
            except Exception:
                return
            for child in children:
                try:
                    if child.get_wm_name() == title and (
                        not viewable_only or child.get_attributes().map_state == X.IsViewable
                    ):
                        found.append(child)
                        continue
                except Exception:
                    continue
                visit(child)

        visit(self.root)
        return found

    def window(self, title, client_size=None, timeout=30, viewable=True):
        """The window captioned exactly title, once it shows (or, with
        viewable=False, once it exists)."""
        found = wait_until(
            f'the window "{title}" showing',
            lambda: self._titled(title, viewable),
            timeout,
        )
        return Window(self, found[0], client_size)

    def shows(self, title):
        return bool(self._titled(title, True))

    def wait_hidden(self, window, what, timeout=30):
        wait_until(what, lambda: not window.viewable(), timeout)

    def ping(self, window, timeout=30):
        """Returns once the window's thread has taken every event before."""
        self.serial += 1
        serial = self.serial
        message = protocol.event.ClientMessage(
            window=window.x,
            client_type=self.protocols,
            data=(32, [self.ping_atom, serial, window.id, 0, 0]),
        )
        window.x.send_event(message, event_mask=0)
        self.d.flush()
        deadline = time.monotonic() + timeout
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                if (
                    e.type == X.ClientMessage
                    and e.client_type == self.protocols
                    and e.data[1][0] == self.ping_atom
                    and e.data[1][1] == serial
                ):
                    return
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failed(f"the window {window.id:#x} did not answer within {timeout} s")
            select.select([self.d], [], [], left)

    def click(self, window, x, y):
        """A left click at (x, y) of the window's client area; returns the
        time of the press."""
        self.ping(window)
        at = self.root.translate_coords(window.x, window.left + x, window.top + y)
        xtest.fake_input(self.d, X.MotionNotify, x=at.x, y=at.y)
        self.d.sync()
        # The pointer is over the button before it is pressed, as a user's.
        self.ping(window)
        now = time.monotonic()
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()
        return now

    def activate(self, window, timeout=10):
        """Asks the window manager to make the window the active one."""
        message = protocol.event.ClientMessage(
            window=window.x,
            client_type=self.active_atom,
            data=(32, [2, X.CurrentTime, 0, 0, 0]),
        )
        self.root.send_event(
            message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask
        )
        self.d.flush()

        def active():
            value = self.root.get_full_property(self.active_atom, X.AnyPropertyType)
            return value is not None and len(value.value) > 0 and value.value[0] == window.id

        wait_until(f"the window {window.id:#x} becoming active", active, timeout)
        self.ping(window)

    def keys(self, window, *names):
        """Presses the keys together, in order, and lets them go, in the
        active window (made active first)."""
        self.activate(window)
        press_keys(self.d, *names)

    def colours(self, window, step=2):
        """How many colours the window's client area shows, at every step-th
        pixel each way."""
        width, height = window.client_size()
        image = window.x.get_image(
            window.left, window.top, width, height, X.ZPixmap, 0xFFFFFFFF
        )
        data = image.data
        stride = len(data) // height
        return len(
            {
                data[y * stride + 4 * x : y * stride + 4 * x + 3]
                for y in range(0, height, step)
                for x in range(0, width, step)
            }
        )

    def shown(self, window, rows):
        """The pixels of the top rows of the window's client area, as bytes."""
        width, _ = window.client_size()
        return window.x.get_image(
            window.left, window.top, width, rows, X.ZPixmap, 0xFFFFFFFF
        ).data

    def clipboard_owner(self):
        return self.d.get_selection_owner(self.clipboard)

    def read_clipboard(self, target, path, timeout=60):
        """Saves the clipboard's target to path as another X program (xclip)
        reads it."""
        with open(path, "wb") as out:
            result = subprocess.run(
                ["xclip", "-selection", "clipboard", "-t", target, "-o"],
                stdout=out,
                stderr=subprocess.PIPE,
                timeout=timeout,
                env={**os.environ, "DISPLAY": self.d.get_display_name()},
            )
        if result.returncode != 0 or os.path.getsize(path) == 0:
            raise Failed(f"xclip read no {target}: {result.stderr.decode(errors='replace')}")


class Offer:
    """xclip offering a file on the clipboard as one format, for as long as
    it lives."""

    def __init__(self, desktop, path, target, timeout=30):
        self.env = {**os.environ, "DISPLAY": desktop.d.get_display_name()}
        self.process = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i", path],
            env=self.env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )

        def offered():
            targets = subprocess.run(
                ["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"],
                capture_output=True,
                env=self.env,
            ).stdout.decode(errors="replace")
            return target in targets.split()

        try:
            wait_until(f"xclip offering {target}", offered, timeout, interval=0.05)
        except Failed:
            self.end()
            raise

    def end(self):
        end(self.process)


def region_digest(d, window_id, x, y, width, height):
    """A digest of the window's size and of the pixels it shows in the
    rectangle, or None while they cannot be read (the window gone, or not on
    the screen). A negative y counts from the window's bottom edge, where
    controls that keep their distance to it stay when the window grows."""
    try:
        window = d.create_resource_object("window", window_id)
        g = window.get_geometry()
        top = g.height + y if y < 0 else y
        data = window.get_image(x, top, width, height, X.ZPixmap, 0xFFFFFFFF).data
    except Exception:
        return None
    return hashlib.sha1(b"%d %d " % (g.width, g.height) + data).hexdigest()


def main(argv):
    arguments = {"region": (5,), "wait-change": (7, 8)}  # how many, after the command
    if len(argv) < 2 or len(argv) - 2 not in arguments.get(argv[1], ()):
        print(__doc__, file=sys.stderr)
        return 2
    d = display.Display()
    window_id, x, y, width, height = (int(a, 0) for a in argv[2:7])
    look = lambda: region_digest(d, window_id, x, y, width, height)  # noqa: E731
    if argv[1] == "region":
        print(look() or "none")
        return 0
    before, what = argv[7], argv[8]
    timeout = float(argv[9]) if len(argv) > 9 else DEADLINE_SECONDS
    try:
        wait_steady(what, look, before, timeout)
    except Failed as failure:
        print(failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
