#!/usr/bin/python3
"""Big photographs in and out, timed as a user lives them.

Runs the real program in the X server it is started in (bench/desktop_bench.sh
starts Xvfb), with the real clipboard: another program (xclip) offers a
6000 x 4000 photograph, the program pastes it, darkens it and copies the
result, and xclip reads the PNG back. Each step is timed from the click (sent
with the XTEST extension) to what the user sees: the window taking the new
picture's size, the result dialog appearing, the other program holding the
whole PNG. Beside each, what the machine's own tools take for the same work,
measured in the same run.

    desktop_bench.py <duskline> <picture_tool> <sample photograph> <work dir>
"""
import os
import select
import subprocess
import sys
import threading
import time

from Xlib import X, display, protocol
from Xlib.ext import xtest

PROGRAM, TOOL, SAMPLE, WORK = sys.argv[1:5]
MAIN_TITLE = "        duskline  utility"
DIALOG_TITLE = "    finished"

started = []  # processes this script started; ended by their id


def run_quiet(*args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.DEVNULL, **kwargs)


def timed(*args, stdout=subprocess.DEVNULL):
    start = time.monotonic()
    subprocess.run(args, check=True, stdout=stdout)
    return time.monotonic() - start


def best_of(n, measure):
    return min(measure() for _ in range(n))


class Desktop:
    def __init__(self):
        self.d = display.Display()
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.clipboard = self.d.intern_atom("CLIPBOARD")

    def next_event(self, deadline):
        while True:
            if self.d.pending_events():
                return self.d.next_event()
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError
            select.select([self.d], [], [], left)

    def wait_for(self, wanted, timeout=60):
        """The time at which an event arrives for which wanted(event) holds."""
        deadline = time.monotonic() + timeout
        while True:
            event = self.next_event(deadline)
            if wanted(event):
                return time.monotonic()

    def find_window(self, title, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.root.query_tree().children:
                try:
                    attributes = window.get_attributes()
                    if attributes.map_state == X.IsViewable and window.get_wm_name() == title:
                        return window
                except Exception:
                    pass
            time.sleep(0.05)
        raise TimeoutError(title)

    def click(self, window, x, y):
        """A left click at client coordinates of window; returns its time."""
        origin = window.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=-origin.x + x, y=-origin.y + y)
        self.d.sync()
        time.sleep(0.05)  # the pointer settles, as a user's would
        now = time.monotonic()
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()
        return now

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()


class Pinger(threading.Thread):
    """Asks the window whether it answers (_NET_WM_PING) every 10 ms, on a
    connection of its own, and keeps the longest wait for an answer."""

    def __init__(self, window_id):
        super().__init__(daemon=True)
        self.d = display.Display()
        self.root = self.d.screen().root
        # Qt answers on the root window, to those who watch its structure.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.window = self.d.create_resource_object("window", window_id)
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.ping = self.d.intern_atom("_NET_WM_PING")
        self.longest = 0.0
        self.running = True

    def run(self):
        serial = 1
        while self.running:
            serial += 1
            event = protocol.event.ClientMessage(
                window=self.window, client_type=self.protocols,
                data=(32, [self.ping, serial, self.window.id, 0, 0]))
            sent = time.monotonic()
            self.window.send_event(event, event_mask=0)
            self.d.flush()
            while True:
                select.select([self.d], [], [], 5)
                answered = False
                while self.d.pending_events():
                    e = self.d.next_event()
                    if e.type == X.ClientMessage and e.data[1][1] == serial:
                        answered = True
                if answered:
                    break
                if time.monotonic() - sent > 10:
                    break
            self.longest = max(self.longest, time.monotonic() - sent)
            time.sleep(0.01)


class Offer:
    """xclip offering a file on the clipboard for as long as it lives."""

    def __init__(self, path, mime):
        self.process = subprocess.Popen(
            ["xclip", "-quiet", "-selection", "clipboard", "-t", mime, "-i", path],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(self.process)
        for _ in range(600):  # until it serves the picture
            targets = subprocess.run(
                ["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"],
                capture_output=True).stdout.decode(errors="replace")
            if mime in targets.split():
                return
            time.sleep(0.05)
        raise TimeoutError("xclip does not offer " + path)

    def end(self):
        self.process.kill()
        self.process.wait()


def resident_mib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0


def main():
    os.makedirs(WORK, exist_ok=True)
    photo_png, photo_jpg = f"{WORK}/photo.png", f"{WORK}/photo.jpg"
    big_png, big_jpg = f"{WORK}/big.png", f"{WORK}/big.jpg"
    square_png, square_jpg = f"{WORK}/square.png", f"{WORK}/square.jpg"
    for path, w, h, jpg in ((photo_png, 6000, 4000, photo_jpg), (big_png, 16000, 12500, big_jpg),
                            (square_png, 1000, 1000, square_jpg)):
        if not os.path.exists(path):
            run_quiet(TOOL, "photo", SAMPLE, str(w), str(h), path, jpg)

    # The machine's own tools on the same files.
    anchors = {}
    for name, path, mime in (("png", photo_png, "image/png"), ("jpeg", photo_jpg, "image/jpeg")):
        offer = Offer(path, mime)
        anchors[name + "_transfer"] = best_of(3, lambda: timed(
            "xclip", "-selection", "clipboard", "-t", mime, "-o"))
        offer.end()
        anchors[name + "_decode"] = best_of(3, lambda: timed("vips", "avg", path))
    run_quiet("vips", "copy", photo_png, f"{WORK}/photo.v")
    anchors["pngsave"] = best_of(2, lambda: timed(
        "vips", "pngsave", f"{WORK}/photo.v", f"{WORK}/vips.png", "--compression", "1"))

    desk = Desktop()
    program = subprocess.Popen([PROGRAM], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(program)
    main_window = desk.find_window(MAIN_TITLE)
    time.sleep(0.5)

    def client_height():
        return main_window.get_geometry().height

    def click_button(x, top_in_layout):
        # The buttons keep their distance to the window's bottom edge (640
        # high as laid out).
        return desk.click(main_window, x, client_height() - (640 - top_in_layout) + 12)

    def size_label():
        # "6000 x 4000   5%" (at 724, 604 as laid out, 120 x 16), which the
        # window writes last when it takes a picture; the window keeps its
        # size when the picture fits the display as it is.
        return main_window.get_image(724, client_height() - (640 - 604), 120, 16,
                                     X.ZPixmap, 0xFFFFFFFF).data

    def paste(path, mime):
        offer = Offer(path, mime)
        before = size_label()
        clicked = click_button(453, 594)
        deadline = clicked + 60
        seen, seen_at = before, clicked
        while True:
            now, at = size_label(), time.monotonic()
            # A new label that stays, not a frame of the window's resize.
            if now == seen and now != before:
                break
            if now != seen:
                seen, seen_at = now, at
            if at > deadline:
                raise TimeoutError("the pasted picture's size never showed")
            time.sleep(0.002)
        offer.end()
        return seen_at - clicked

    def go():
        desk.drain()
        clicked = click_button(566, 593)
        shown = desk.wait_for(lambda e: e.type == X.MapNotify
                              and e.window.get_wm_name() == DIALOG_TITLE)
        return shown - clicked, desk.find_window(DIALOG_TITLE)

    results = {}
    paste(square_png, "image/png")
    with open(f"/proc/{program.pid}/clear_refs", "w") as refs:
        refs.write("5")  # the peak of resident memory starts anew
    results["paste_png"] = paste(photo_png, "image/png")
    time.sleep(1.0)  # the user looks at the picture and sets the lines
    results["first_run"], dialog = go()
    results["peak_mib"] = resident_mib(program.pid, "VmHWM")
    desk.click(dialog, 173, 20)  # "no  -  undo"
    time.sleep(0.3)
    results["second_run"], dialog = go()

    # "yes  -  copy image", until another program holds the whole PNG.
    pinger = Pinger(main_window.id)
    pinger.start()
    time.sleep(0.2)
    pinger.longest = 0
    owner_before = desk.d.get_selection_owner(desk.clipboard)
    clicked = desk.click(dialog, 380, 20)
    while desk.d.get_selection_owner(desk.clipboard) in (owner_before, X.NONE):
        time.sleep(0.002)
    results["copy_owned"] = time.monotonic() - clicked
    with open(f"{WORK}/copied.png", "wb") as out:
        subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                       stdout=out, check=True)
    results["copy"] = time.monotonic() - clicked
    time.sleep(0.2)
    pinger.running = False
    pinger.join()
    results["copy_longest_unanswered"] = pinger.longest
    results["copied_mb"] = os.path.getsize(f"{WORK}/copied.png") / 1e6
    subprocess.run(["pngcheck", "-q", f"{WORK}/copied.png"], check=True)
    box = desk.find_window("duskline")
    subprocess.run(["xdotool", "windowfocus", "--sync", str(box.id), "key", "Return"], check=True)
    time.sleep(0.3)

    # Runs on a result kept: the run's snapshot is the darkened picture, and
    # the picture as last loaded stays beside it.
    results["run_after_yes_copy"], dialog = go()
    desk.click(dialog, 264, 20)  # "yes"
    time.sleep(0.3)
    results["run_after_yes"], dialog = go()
    desk.click(dialog, 173, 20)  # "no  -  undo"
    time.sleep(0.3)

    paste(square_png, "image/png")
    results["paste_jpeg"] = paste(photo_jpg, "image/jpeg")
    results["paste_big"] = paste(big_png, "image/png")

    ms = lambda s: f"{s * 1000:.0f} ms"
    print()
    print("| step (6000 x 4000 photograph unless stated) | duskline | the machine's own tools |")
    print("|---|---|---|")
    print(f"| paste, PNG offered ({os.path.getsize(photo_png) / 1e6:.0f} MB) | {ms(results['paste_png'])} "
          f"| xclip's transfer {ms(anchors['png_transfer'])} + libvips decoding "
          f"{ms(anchors['png_decode'])} = {ms(anchors['png_transfer'] + anchors['png_decode'])} |")
    print(f"| paste, JPEG offered ({os.path.getsize(photo_jpg) / 1e6:.0f} MB) | {ms(results['paste_jpeg'])} "
          f"| xclip's transfer {ms(anchors['jpeg_transfer'])} + libvips decoding "
          f"{ms(anchors['jpeg_decode'])} = {ms(anchors['jpeg_transfer'] + anchors['jpeg_decode'])} |")
    print(f"| GO to \"good result?\", first run after the paste | {ms(results['first_run'])} | |")
    print(f"| the same, second run (after \"no  -  undo\") | {ms(results['second_run'])} | |")
    print(f"| the same, after \"yes  -  copy image\" | {ms(results['run_after_yes_copy'])} | |")
    print(f"| the same, after \"yes\" | {ms(results['run_after_yes'])} | |")
    print(f"| \"yes  -  copy image\" until xclip holds the whole PNG ({results['copied_mb']:.0f} MB) "
          f"| {ms(results['copy'])} (clipboard taken after {ms(results['copy_owned'])}); "
          f"longest wait for the window: "
          f"{ms(results['copy_longest_unanswered'])} "
          f"| libvips pngsave --compression 1 alone: {ms(anchors['pngsave'])} |")
    print(f"| paste, 16000 x 12500 PNG ({os.path.getsize(big_png) / 1e6:.0f} MB) | {ms(results['paste_big'])} | |")
    print(f"| peak resident memory, paste and first run | {results['peak_mib']:.0f} MiB "
          f"({results['peak_mib'] / (6000 * 4000 * 4 / 2**20):.1f} pictures of 92 MiB) | |")


try:
    main()
finally:
    for process in started:
        if process.poll() is None:
            process.kill()
            process.wait()
