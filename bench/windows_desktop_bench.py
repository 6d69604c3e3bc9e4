#!/usr/bin/python3
"""The Windows program under Wine beside the Linux program, timed as a user
lives them, in one X server (Xvfb with openbox) and in the same run.

Each program in turn: another program (xclip) offers a 6000 x 4000
photograph as PNG, the program pastes it, darkens it three times (undoing
between) and copies the result, and xclip reads the whole PNG back. Then the
Windows program, started afresh for each, pastes the same photograph from a
Windows program, as "PNG" and as CF_DIB, with no X bridge between. Each
step is timed from the press of the mouse button (sent with the XTEST
extension) to what the user sees: the window taking the picture's size, the
result dialog showing, the other program holding the whole PNG.

    windows_desktop_bench.py <duskline> <duskline.exe> <picture_tool> <sample photograph> <work dir>
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from wine_desktop import Desktop, Failed, Offer, Window, WineDesktop, wait_until  # noqa: E402

from Xlib import X  # noqa: E402

LINUX, EXE, TOOL, SAMPLE, WORK = sys.argv[1:6]

MAIN_TITLE = "        duskline  utility"
DIALOG_TITLE = "    finished"
MAIN_CLIENT = (960, 640)
DIALOG_CLIENT = (460, 40)
PASTE, GO = (453, 608), (566, 607)
UNDO, YES_COPY = (173, 20), (380, 20)
# Fine enough for steps of tens of milliseconds, light enough for the
# program measured.
POLL = 0.002


class Bench:
    def __init__(self, desk):
        self.desk = desk
        self.client_list = desk.d.intern_atom("_NET_CLIENT_LIST")
        self.names = {}

    def shown(self, title):
        """The managed window captioned title that shows now, if any: one
        look at the window manager's list instead of a walk of all windows."""
        listed = self.desk.root.get_full_property(self.client_list, X.AnyPropertyType)
        for wid in listed.value if listed is not None else []:
            if wid not in self.names:
                window = self.desk.d.create_resource_object("window", wid)
                try:
                    self.names[wid] = (window.get_wm_name(), window)
                except Exception:
                    continue
            name, window = self.names[wid]
            if name == title:
                try:
                    if window.get_attributes().map_state == X.IsViewable:
                        return window
                except Exception:
                    pass
        return None

    def started(self, start):
        """The program started, once its main window shows the sample."""
        process = start()
        main = self.desk.window(MAIN_TITLE, timeout=120)
        wait_until("the sample painted", lambda: self.desk.colours(main) >= 1000, 60, interval=0.2)
        return process, main

    def paste(self, main, label, offer, path):
        """path offered by offer, "paste new  image" clicked: the seconds
        until the window takes the picture's size."""
        offered = offer(path)
        before = main.client_size()
        pressed = self.desk.click(main, PASTE[0], before[1] - MAIN_CLIENT[1] + PASTE[1])
        done = wait_until(
            f"{label}: the window taking the size of {os.path.basename(path)}",
            lambda: main.client_size() != before and time.monotonic(),
            120,
            interval=POLL,
        )
        offered.end()
        self.desk.ping(main)
        return done - pressed

    def close(self, process, main, label):
        self.desk.keys(main, "Alt_L", "F4")
        try:
            process.wait(30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise Failed(f"{label}: the program did not end after Alt+F4")

    def paste_once(self, start, label, square_offer, photo_offer, path):
        """The program started afresh, the small picture pasted, then the
        photograph offered by photo_offer: the seconds from the click until
        the window takes its shape. (A picture pasted takes the largest size
        with its proportions inside the one before, so only a fresh window
        changes its shape for each photograph.)"""
        process, main = self.started(start)
        self.paste(main, label, square_offer, f"{WORK}/square.png")
        seconds = self.paste(main, label, photo_offer, path)
        self.close(process, main, label)
        return seconds

    def run_program(self, start, label, offer):
        desk = self.desk
        process, main = self.started(start)

        def button(centre):
            return centre[0], main.client_size()[1] - MAIN_CLIENT[1] + centre[1]

        def paste(path):
            return self.paste(main, label, offer, path)

        def go():
            pressed = desk.click(main, *button(GO))
            dialog = wait_until(
                f"{label}: the result dialog", lambda: self.shown(DIALOG_TITLE), 60, interval=POLL
            )
            shown = time.monotonic()
            return shown - pressed, Window(desk, dialog, DIALOG_CLIENT)

        def answer(dialog, at):
            pressed = desk.click(dialog, *at)
            desk.wait_hidden(dialog, f"{label}: the result dialog closing")
            return pressed

        results = {}
        paste(f"{WORK}/square.png")
        results["paste"] = paste(f"{WORK}/photo.png")
        time.sleep(1.0)  # the user looks at the picture and sets the lines
        runs = []
        for _ in range(3):
            seconds, dialog = go()
            runs.append(seconds)
            if len(runs) < 3:
                answer(dialog, UNDO)
                time.sleep(0.3)
        results["first_run"], results["later_runs"] = runs[0], min(runs[1:])

        # The copy message shows once the program has put its picture on the
        # clipboard; then another program reads it.
        pressed = desk.click(dialog, *YES_COPY)
        box = wait_until(f"{label}: the copy message", lambda: self.shown("duskline"), 60,
                         interval=POLL)
        results["copy_message"] = time.monotonic() - pressed
        copied = f"{WORK}/copied-{label}.png"
        desk.read_clipboard("image/png", copied, timeout=120)
        results["copy"] = time.monotonic() - pressed
        results["copied_mb"] = os.path.getsize(copied) / 1e6
        subprocess.run([TOOL, "check", f"{WORK}/photo.png", copied], check=True,
                       stdout=subprocess.DEVNULL)

        box = Window(desk, box)
        desk.keys(box, "Return")
        desk.wait_hidden(box, f"{label}: the copy message closing")
        self.close(process, main, label)
        return results


def main():
    os.makedirs(WORK, exist_ok=True)
    for path, w, h in ((f"{WORK}/photo.png", 6000, 4000), (f"{WORK}/square.png", 1000, 1000)):
        if not os.path.exists(path):
            subprocess.run([TOOL, "photo", SAMPLE, str(w), str(h), path, path[:-4] + ".jpg"],
                           check=True, stdout=subprocess.DEVNULL)
    if not os.path.exists(f"{WORK}/photo.bmp"):
        subprocess.run([TOOL, "bmp", f"{WORK}/photo.png", f"{WORK}/photo.bmp"], check=True)

    with WineDesktop(screen="1920x1080x24") as wine:
        bench = Bench(Desktop(wine.env["DISPLAY"]))
        # The Qt program answers pings to those who watch the root window
        # itself; Wine to those who watch its children.
        bench.desk.root.change_attributes(
            event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask
        )
        linux_env = {**wine.env, "QT_QPA_PLATFORM": "xcb"}

        def start_linux():
            return subprocess.Popen([LINUX], env=linux_env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

        # Wine brings an X program's offer onto the Windows clipboard a moment
        # later; the paste is timed from the click once it is there.
        linux = bench.run_program(
            start_linux, "linux", lambda path: Offer(bench.desk, path, "image/png"))
        windows = bench.run_program(
            lambda: wine.start(EXE), "wine",
            lambda path: wine.offer(bench.desk, path, "image/png", "PNG"))
        # The same photograph offered by a Windows program, as "PNG" and as
        # CF_DIB: no X program and no bridge in between.
        png_offer = lambda path: wine.peer_offer(path, "PNG")  # noqa: E731
        for name, windows_format, path in (("peer_png", "PNG", f"{WORK}/photo.png"),
                                           ("peer_dib", "8", f"{WORK}/photo.bmp")):
            windows[name] = bench.paste_once(
                lambda: wine.start(EXE), f"wine, {name}", png_offer,
                lambda path, f=windows_format: wine.peer_offer(path, f), path)

    ms = lambda s: f"{s * 1000:.0f} ms"
    ratio = lambda step: f"{windows[step] / linux[step]:.1f} x"
    print()
    print(f"| step (6000 x 4000 photograph, PNG {os.path.getsize(f'{WORK}/photo.png') / 1e6:.0f} MB) "
          "| Linux program | Windows program under Wine | Wine / Linux | target |")
    print("|---|---|---|---|---|")
    print(f"| paste, PNG offered by xclip | {ms(linux['paste'])} | {ms(windows['paste'])} "
          f"| {ratio('paste')} | <= 1.3 x |")
    print(f"| paste, PNG offered by a Windows program | | {ms(windows['peer_png'])} "
          f"| {windows['peer_png'] / linux['paste']:.1f} x Linux's paste | <= 1.3 x |")
    print(f"| paste, CF_DIB offered by a Windows program "
          f"({os.path.getsize(f'{WORK}/photo.bmp') / 1e6:.0f} MB) | | {ms(windows['peer_dib'])} "
          f"| {windows['peer_dib'] / windows['peer_png']:.2f} x the PNG's | <= 0.5 x the PNG's |")
    print(f"| GO to \"good result?\", first run after the paste | {ms(linux['first_run'])} "
          f"| {ms(windows['first_run'])} | {ratio('first_run')} | <= 1.2 x |")
    print(f"| the same, best of two more (after \"no  -  undo\") | {ms(linux['later_runs'])} "
          f"| {ms(windows['later_runs'])} | {ratio('later_runs')} | <= 1.2 x |")
    print(f"| \"yes  -  copy image\" until xclip holds the whole PNG "
          f"({linux['copied_mb']:.0f} MB; {windows['copied_mb']:.0f} MB) | {ms(linux['copy'])} "
          f"(message after {ms(linux['copy_message'])}) | {ms(windows['copy'])} "
          f"(message after {ms(windows['copy_message'])}) | {ratio('copy')} | <= 1.3 x |")


if __name__ == "__main__":
    main()
