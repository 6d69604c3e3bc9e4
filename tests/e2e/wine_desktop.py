"""A desktop for the Windows program under Wine, and the hands that use it.

WineDesktop starts an X server of its own (Xvfb, which picks a free display),
the openbox window manager (without one, Wine stalls about 2 s whenever a
window closes) and a Wine prefix made once for all the programs it runs; the
Wine server stays up meanwhile (`wineserver -p`), so that each later start
takes about a second. Closing it ends what it started, by process id, and
this prefix's Wine server.

Desktop drives programs on the X server as a user does, through the XTEST
extension. It never waits a fixed time to be sure: it waits until what it
expects shows, with a deadline and a message saying what did not come.
Before a click or a key it asks the window whether it answers
(_NET_WM_PING): Wine answers only once the window's thread has taken every
X event sent before, so the click lands where Wine knows the window to be.

Runs with Debian's Python (/usr/bin/python3), which has python3-xlib.
"""
import os
import select
import shutil
import subprocess
import tempfile
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

# The class of the hidden window that owns the program's copies on the
# Windows clipboard.
PROGRAM_CLIPBOARD_OWNER = "DusklineClipboardOwner"


class Failed(Exception):
    pass


def wait_until(what, check, timeout, interval=0.02):
    """check()'s first true value, asked until timeout seconds have gone."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"{what}: not within {timeout} s")
        time.sleep(interval)


def press_keys(d, *names):
    """Presses the keys together, in order, and lets them go, through the
    XTEST extension of the display d: they go where the X server sends keys."""
    codes = [d.keysym_to_keycode(XK.string_to_keysym(n)) for n in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


class WineDesktop:
    def __init__(self, screen="1280x1024x24"):
        self.work = tempfile.mkdtemp(prefix="duskline-wine-")
        self.started = []  # processes to end, by their id
        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        self.wine = shutil.which("wine64") or "/usr/lib/wine/wine64"
        self.wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
        try:
            self._start_x(screen)
            self._start_wine()
        except BaseException:
            self.close()
            raise

    def _start(self, args, log):
        process = subprocess.Popen(
            args,
            env=self.env,
            stdin=subprocess.DEVNULL,
            stdout=open(os.path.join(self.work, log), "ab"),
            stderr=subprocess.STDOUT,
        )
        self.started.append(process)
        return process

    def _start_x(self, screen):
        # Xvfb writes the display number it took on the descriptor given.
        reading, writing = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writing), "-screen", "0", screen, "-nolisten", "tcp"],
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.work, "xvfb.log"), "ab"),
            pass_fds=(writing,),
        )
        self.started.append(xvfb)
        os.close(writing)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if not select.select([reading], [], [], max(0, deadline - time.monotonic()))[0]:
                raise Failed("Xvfb gave no display number within 30 s")
            piece = os.read(reading, 16)
            if not piece:
                raise Failed("Xvfb ended before it gave a display number")
            number += piece
        os.close(reading)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self._start(["openbox", "--sm-disable"], "openbox.log")
        # openbox manages the screen once it names itself on the root window.
        d = display.Display(self.env["DISPLAY"])
        check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        wait_until(
            "openbox taking the screen",
            lambda: d.screen().root.get_full_property(check, X.AnyPropertyType),
            30,
        )
        d.close()

    def _start_wine(self):
        # No Mono or Gecko installers; Wine's debugger stays off, as it would
        # catch a crash and keep the program's process alive. Wine's own
        # traces only when asked for (DUSKLINE_WINEDEBUG=+clipboard, say).
        self.env.update(
            WINEPREFIX=os.path.join(self.work, "prefix"),
            WINEARCH="win64",
            WINEDEBUG=os.environ.get("DUSKLINE_WINEDEBUG", "-all"),
            WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d",
        )
        os.mkdir(self.env["WINEPREFIX"])
        subprocess.run([self.wineserver, "-p"], env=self.env, check=True)
        start = time.monotonic()
        boot = self._start([self.wine, "wineboot", "--init"], "wineboot.log")
        try:
            boot.wait(180)
        except subprocess.TimeoutExpired:
            raise Failed("wineboot did not make the Wine prefix within 180 s")
        self.prefix_seconds = time.monotonic() - start

    def start(self, exe, *args, log="program.log"):
        """Starts a Windows program; its process is the program's own."""
        return self._start([self.wine, exe, *args], log)

    def run(self, exe, *args, timeout=60):
        """Runs a Windows program to its end; returns its status and output."""
        process = subprocess.run(
            [self.wine, exe, *args], env=self.env, capture_output=True, timeout=timeout
        )
        return process.returncode, process.stdout.decode("utf-8", "replace")

    def peer_exe(self):
        """tests/e2e/win32_peer.cpp, built here the first time."""
        exe = os.path.join(self.work, "win32_peer.exe")
        if not os.path.exists(exe):
            source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "win32_peer.cpp")
            subprocess.run(
                ["x86_64-w64-mingw32-g++", "-O1", "-static", "-municode", "-o", exe, source],
                check=True,
            )
        return exe

    def peer(self, *args):
        """Runs tests/e2e/win32_peer.cpp to its end."""
        return self.run(self.peer_exe(), *args)

    def peer_offer(self, path, windows_format, timeout=60):
        """A Windows program offering the file path as windows_format ("PNG",
        or "8" for a BMP file's CF_DIB), once it is on the clipboard; no X
        program and no bridge in between."""
        exe = self.peer_exe()
        process = self.start(exe, "offer", windows_format, "Z:" + path.replace("/", "\\"),
                             log="peer.log")

        def offered():
            if process.poll() is not None:
                raise Failed(f"the Windows program offering {path} ended ({process.returncode})")
            owner, formats = self.clipboard()[1:]
            return owner == "duskline test peer" and windows_format in formats

        try:
            wait_until(f"a Windows program offering {os.path.basename(path)} as {windows_format}",
                       offered, timeout, interval=0.1)
        except BaseException:
            process.kill()
            process.wait()
            raise
        return PeerOffer(process)

    def texts(self, title):
        """The texts in the shown Windows windows captioned title."""
        status, out = self.peer("texts", title)
        if status != 0:
            raise Failed(f'no window "{title}" to read')
        return [t for t in out.split("\n--\n") if t]

    def clipboard(self):
        """The Windows clipboard's sequence number, the class of its owner's
        window and its formats; (None, None, set()) while another program
        holds it open."""
        status, out = self.peer("formats")
        lines = out.split("\n")
        if status != 0 or not lines[0]:
            return None, None, set()
        sequence, owner = lines[0].split(" ", 1)
        return int(sequence), owner, set(filter(None, lines[1:]))

    def offer(self, desk, path, target, windows_format, timeout=30):
        """xclip offering the file path as target, once Wine has brought it
        onto the Windows clipboard as windows_format: till then a Windows
        program would paste what was there before."""
        before, _, _ = self.clipboard()
        offer = Offer(desk, path, target)

        # The program's own copy, rendered late, changes the number too.
        def brought():
            sequence, owner, formats = self.clipboard()
            return (sequence not in (None, before) and owner != PROGRAM_CLIPBOARD_OWNER
                    and windows_format in formats)

        try:
            wait_until(f"Wine bringing the {target} offered onto the Windows clipboard",
                       brought, timeout, interval=0.1)
        except BaseException:
            offer.end()
            raise
        return offer

    def log(self, name="program.log"):
        try:
            with open(os.path.join(self.work, name), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def close(self):
        # This prefix's server first, and with it the Windows programs it
        # serves; then what else was started here.
        if "WINEPREFIX" in self.env:
            subprocess.run(
                [self.wineserver, "-k"], env=self.env, stderr=subprocess.DEVNULL, timeout=60
            )
        for process in reversed(self.started):
            if process.poll() is None:
                process.kill()
            process.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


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


class PeerOffer:
    """A Windows program's offer, for as long as it lives."""

    def __init__(self, process):
        self.process = process

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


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
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
