#!/usr/bin/python3
"""The Windows program end to end under Wine, as a user meets it, in an X
server of its own with the real clipboard bridged to X by Wine:

  start-up    the main window shows the sample photograph
  sample      GO, "yes  -  copy image": the copy message in the Windows
              wording, and the copy read back by X programs while the program
              runs, as image/png and as image/bmp, exactly the transform of the
              sample
  png, bmp    an X program offers a picture as image/png (then as image/bmp),
              "paste new  image", GO, "yes  -  copy image", read back exact
  jpeg        the same with a camera's kind of JPEG as image/jpeg: exactly
              the pixels the Linux program decodes (libjpeg-turbo on both)
  refused     an X program offers what may not be pasted (a PNG that declares
              200000 x 1 pixels; bytes that are no PNG): the message says why,
              and the picture and the window stay as they were ("copy image"
              copies the last result again)
  photo       a 4000 x 3000 picture pasted, run, copied, read back exact
  Alt+F4      the program ends by itself with status 0
  named       the program started again with a picture file on its command
              line (a name with a space, as "Open with" gives it) shows that
              picture: "copy image" reads back its pixels exactly

    windows_program.py <duskline.exe> <picture_tool> <sample.jpg>

picture_tool is the Linux build's tests/e2e/picture_tool.cpp (it checks the
pixels against the transform, reading JPEG as the Linux program does);
sample.jpg the sample photograph the program carries. Exits 0 when all passed.
"""
import os
import random
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import Desktop, Failed, WineDesktop, wait_until  # noqa: E402

EXE, TOOL, SAMPLE = (os.path.abspath(a) for a in sys.argv[1:4]) if len(sys.argv) == 4 else (None,) * 3

MAIN_TITLE = "        duskline  utility"
DIALOG_TITLE = "    finished"
BOX_TITLE = "duskline"
MAIN_CLIENT = (960, 640)  # as laid out; the buttons keep their distance to its bottom
DIALOG_CLIENT = (460, 40)
PASTE, GO, COPY = (453, 608), (566, 607), (660, 608)  # button centres as laid out
# The rows below the display, which hold the controls: the display ends 75
# rows above the client area's bottom edge.
DISPLAY_MARGIN = 80
YES_COPY = (380, 20)  # "yes  -  copy image" in the result dialog
# What Wine makes of an X program's offer on the Windows clipboard: "PNG" and
# "JFIF", registered formats, and CF_DIB (8).
WINDOWS_FORMAT = {"image/png": "PNG", "image/bmp": "8", "image/jpeg": "JFIF"}

COPIED = (
    "The image has been copied to the Windows clipboard.\n\n"
    "It can now be pasted into any image editor program."
)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def declared_png(width, height):
    """A well-formed PNG header that declares the size, with one row's data."""
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", header)
        + png_chunk(b"IDAT", zlib.compress(b"\0" * 4))
        + png_chunk(b"IEND", b"")
    )


# What may not be pasted, offered as image/png, and what the program says.
REFUSED = [
    (
        "a PNG that declares 200000 x 1 pixels",
        declared_png(200000, 1),
        "error: the picture on the clipboard is too large to paste (200000 x 1 pixels); "
        "the largest is 268 megapixels, at most 100000 pixels on a side.",
    ),
    (
        "bytes that are no PNG",
        b"no picture here " * 256,
        "error: the picture on the clipboard could not be read.",
    ),
]


def write_bmp(path, width, height):
    """A 24-bit bottom-up BMP with a pattern and a camera's noise in it."""
    noise = random.Random(1)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = (x * 5 + y) % 256, (y * 3) % 256, (x ^ y) % 256
            row += bytes((b ^ noise.getrandbits(4), g ^ noise.getrandbits(4), r ^ noise.getrandbits(4)))
        rows.append(bytes(row) + b"\0" * (stride - len(row)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)))
        f.write(info + pixels)


class Session:
    def __init__(self, wine):
        self.wine = wine
        self.work = wine.work
        self.desk = Desktop(wine.env["DISPLAY"])
        self.program = None
        self.main = None
        self.copies = 0

    def tool(self, *args):
        result = subprocess.run([TOOL, *args], capture_output=True, text=True)
        if result.returncode != 0:
            raise Failed(f"picture_tool {' '.join(args)}: {result.stdout}{result.stderr}".strip())
        return result.stdout.strip()

    def texts(self, title):
        return self.wine.texts(title)

    def button(self, centre):
        """A point of the main window's button, wherever its bottom edge is."""
        x, y = centre
        return x, self.main.client_size()[1] - MAIN_CLIENT[1] + y

    def box(self, expected, timeout=60):
        """Waits for the program's message box, checks its text and closes it
        with Return, as its OK button is the default."""
        box = self.desk.window(BOX_TITLE, timeout=timeout)
        self.desk.ping(box)
        shown = self.texts(BOX_TITLE)
        if expected not in shown:
            raise Failed(f"the message box says {shown}, not {expected!r}")
        self.desk.keys(box, "Return")
        self.desk.wait_hidden(box, "the message box closing with Return")

    def start(self, *args):
        self.program = self.wine.start(EXE, *args)
        start = time.monotonic()
        self.main = self.desk.window(MAIN_TITLE, timeout=60)
        self.desk.ping(self.main)
        print(f"ok: the main window showed {time.monotonic() - start:.1f} s after the start")
        # Painted, the sample shows thousands of colours; an empty window a handful.
        colours = wait_until(
            "the main window showing the sample photograph",
            lambda: (c := self.desk.colours(self.main)) >= 1000 and c,
            30,
            interval=0.2,
        )
        print(f"ok: start-up shows {'the file named' if args else 'the sample'} ({colours} colours)")

    def copy(self, path):
        """ "copy image": the picture shown, read back as PNG into path."""
        self.desk.click(self.main, *self.button(COPY))
        self.box(COPIED)
        self.desk.read_clipboard("image/png", path)

    def go_and_copy(self, expected):
        """GO, "yes  -  copy image", and the copy read back by X programs
        while the program runs: the transform of expected, pixel for pixel."""
        self.desk.click(self.main, *self.button(GO))
        dialog = self.desk.window(DIALOG_TITLE, DIALOG_CLIENT, timeout=60)
        self.desk.click(dialog, *YES_COPY)
        # The copy message: the picture is on the clipboard before it shows.
        self.desk.window(BOX_TITLE, timeout=60)
        self.copies += 1
        png = os.path.join(self.work, f"copy-{self.copies}.png")
        bmp = os.path.join(self.work, f"copy-{self.copies}.bmp")
        self.desk.read_clipboard("image/png", png)
        self.desk.read_clipboard("image/bmp", bmp)
        checked = self.tool("check", expected, png)
        self.tool("same-pixels", png, bmp)
        self.box(COPIED)
        self.desk.wait_hidden(dialog, "the result dialog closing")
        return png, checked

    def paste(self, path, target, refused=None):
        """Another X program offers path as target; "paste new  image". Returns
        once the window took the picture's size, or with refused, once the
        message box said so and closed."""
        offer = self.wine.offer(self.desk, path, target, WINDOWS_FORMAT[target])
        try:
            before = self.main.client_size()
            self.desk.click(self.main, *self.button(PASTE))
            if refused is not None:
                self.box(refused)
                return
            # The window takes the picture's size, or keeps its own and shows
            # the picture in the middle of its display (above the controls).
            display_rows = before[1] - DISPLAY_MARGIN
            shown = self.desk.shown(self.main, display_rows)

            def taken():
                return (
                    self.desk.shows(BOX_TITLE)
                    or self.main.client_size() != before
                    or self.desk.shown(self.main, display_rows) != shown
                )

            try:
                wait_until(f"the window taking the size of the {target} pasted", taken, 15)
            except Failed:
                # A click that came while the last message box was still
                # going can be lost to the window it disabled; a paste
                # clicked twice takes the same picture.
                self.desk.click(self.main, *self.button(PASTE))
                try:
                    wait_until(f"the window taking the size of the {target} pasted", taken, 45)
                except Failed as e:
                    raise Failed(f"{e} (the Windows clipboard: {self.wine.clipboard()})")
            if self.desk.shows(BOX_TITLE):
                raise Failed(f"paste of {target} showed a message: {self.texts(BOX_TITLE)}")
            self.desk.ping(self.main)
        finally:
            offer.end()

    def close(self):
        self.desk.keys(self.main, "Alt_L", "F4")
        try:
            status = self.program.wait(30)
        except subprocess.TimeoutExpired:
            raise Failed("the program did not end within 30 s of Alt+F4")
        if status != 0:
            raise Failed(f"the program ended with status {status}")
        print("ok: Alt+F4 ended the program with status 0")


def main():
    if EXE is None:
        print(__doc__, file=sys.stderr)
        return 2
    with WineDesktop() as wine:
        print(f"Wine prefix made in {wine.prefix_seconds:.0f} s")
        session = Session(wine)
        try:
            session.start()
            _, checked = session.go_and_copy(SAMPLE)
            print(f"ok: the sample run, copied and read back as PNG and BMP: {checked}")

            png = os.path.join(wine.work, "offered.png")
            # Wide, so that the window grows lower; a narrower picture stands
            # in the middle of a window that keeps its width.
            session.tool("make", png, "1280", "400", "noisy")
            session.paste(png, "image/png")
            _, checked = session.go_and_copy(png)
            print(f"ok: a PNG offered by xclip, pasted, run, copied: {checked}")

            bmp = os.path.join(wine.work, "offered.bmp")
            write_bmp(bmp, 1200, 300)  # wider still: the window lower again
            session.paste(bmp, "image/bmp")
            last, checked = session.go_and_copy(bmp)
            print(f"ok: a BMP offered by xclip, pasted, run, copied: {checked}")

            # A camera's kind of JPEG (4:2:0, quality 95), as "JFIF": exactly
            # the pixels the Linux program decodes (libjpeg-turbo on both;
            # WIC's transform and chroma upsampling differ), run and copied.
            photo_png = os.path.join(wine.work, "camera.png")
            camera = os.path.join(wine.work, "camera.jpg")
            session.tool("photo", SAMPLE, "1200", "800", photo_png, camera)
            session.paste(camera, "image/jpeg")
            last, checked = session.go_and_copy(camera)
            print(f"ok: a JPEG offered by xclip, pasted as libjpeg decodes it, run, copied: {checked}")

            for number, (what, data, message) in enumerate(REFUSED):
                path = os.path.join(wine.work, f"refused-{number}.png")
                with open(path, "wb") as f:
                    f.write(data)
                size = session.main.client_size()
                session.paste(path, "image/png", refused=message)
                if session.main.client_size() != size:
                    raise Failed(f"the window changed its size after {what} was refused")
                again = os.path.join(wine.work, f"again-{number}.png")
                session.copy(again)
                session.tool("same-pixels", last, again)
                print(f"ok: {what} refused with its message, the picture unchanged")

            # A photograph's size, whose copy is encoded on several threads
            # while Wine's bridge waits for it.
            photo = os.path.join(wine.work, "photo.png")
            session.tool("make", photo, "4000", "3000", "noisy")
            session.paste(photo, "image/png")
            _, checked = session.go_and_copy(photo)
            print(f"ok: a 4000 x 3000 PNG pasted, run, copied: {checked}")

            session.close()

            # Windows hands the program the path of the file it opens with it.
            named = os.path.join(wine.work, "named photo.png")
            session.tool("make", named, "1000", "500", "noisy")
            session.start("Z:" + named.replace("/", "\\"))
            shown = os.path.join(wine.work, "named-copy.png")
            session.copy(shown)
            session.tool("same-pixels", named, shown)
            print("ok: a picture file named on the command line is shown, exact")
            session.close()
        except Failed as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            log = wine.log()
            if log:
                print("the program's output:\n" + log, file=sys.stderr)
            return 1
    print("PASS: the Windows program under Wine")
    return 0


if __name__ == "__main__":
    sys.exit(main())
