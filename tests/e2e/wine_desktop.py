"""A desktop for the Windows program under Wine, and the hands that use it.

WineDesktop starts an X server of its own (Xvfb, which picks a free display),
the openbox window manager (without one, Wine stalls about 2 s whenever a
window closes) and a Wine prefix made once for all the programs it runs; the
Wine server stays up meanwhile (`wineserver -p`), so that each later start
takes about a second. Closing it ends what it started, by process id, and
this prefix's Wine server.

The hands that drive the programs (Desktop, Window, Offer) and the waiting
with a deadline are those of every end-to-end test (e2e_lib.py).

Runs with Debian's Python (/usr/bin/python3), which has python3-xlib.
"""
import os
import shutil
import subprocess
import tempfile
import time

from e2e_lib import Failed, Offer, Processes, start_xvfb, wait_until
from Xlib import X, display

# The class of the hidden window that owns the program's copies on the
# Windows clipboard.
PROGRAM_CLIPBOARD_OWNER = "DusklineClipboardOwner"


class WineDesktop:
    def __init__(self, screen="1280x1024x24"):
        self.work = tempfile.mkdtemp(prefix="duskline-wine-")
        self.env = dict(os.environ)
        self.processes = Processes(self.work, self.env)  # to end, by their ids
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
        return self.processes.start(args, log)

    def _start_x(self, screen):
        self.env["DISPLAY"] = start_xvfb(self.processes, screen)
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
        self.processes.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class PeerOffer:
    """A Windows program's offer, for as long as it lives."""

    def __init__(self, process):
        self.process = process

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
