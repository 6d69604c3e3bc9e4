#!/usr/bin/python3
"""The program on a screen the desktop scales to 200 %, end to end: the real
program in a real X server, a picture pasted from xclip.

The same picture is pasted twice: on a 1280 x 800 screen at scale 1, and on
a 2560 x 1600 screen at scale 2 (QT_SCALE_FACTOR=2), which Qt lays out as
the same 1280 x 800. At 2 the layout is the same, twice the size: the
display twice as wide and high, the white and black guide lines twice as far
below its top edge and twice as thick, so each covers the two device rows of
the row it marks. And every device pixel of the display shows the picture
pixel nearest its centre: a picture of random dots larger than the display
keeps its detail, where a display drawn at its logical size and magnified
would show pairs of equal device pixels.

    high_dpi.py <duskline>

Runs each program in an X server of its own (scripts/with-xvfb.sh). Exits 0
when all passed.
"""
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

MAIN_TITLE = "        duskline  utility"
MAIN_CLIENT = (960, 640)  # as laid out; the buttons keep their distance to its bottom
PASTE = (453, 608)
# The picture: random dots of two colours, neither white nor black, so that
# the guide lines stand out; larger than any display on these screens.
PICTURE = (3000, 2000)
DOTS = ((70, 90, 110), (150, 120, 60))
WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def dot_rows():
    """The picture's dots: for each row, an integer whose bit x says which
    colour pixel x has."""
    width, height = PICTURE
    rng = random.Random(19)
    return [rng.getrandbits(width) for _ in range(height)]


def write_picture(path):
    width, height = PICTURE
    # Eight pixels at a time, from a byte of dots.
    eights = [b"".join(bytes(DOTS[(byte >> i) & 1]) for i in range(8)) for byte in range(256)]
    raw = bytearray()
    for bits in dot_rows():
        raw.append(0)  # no filter
        row = bits.to_bytes((width + 7) // 8, "little")
        raw += b"".join(eights[byte] for byte in row)[: 3 * width]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


def measure(program, scale, picture):
    """Pastes picture into the program on this display at scale, and
    returns what the screen shows: the display's device rectangle, the guide
    lines' device rows and how many display pixels show the wrong dot."""
    from e2e_lib import Desktop, Offer, Window, Failed, wait_until
    from Xlib import X

    desk = Desktop(os.environ["DISPLAY"])
    # The Qt program answers pings to those who watch the root window itself.
    desk.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
    env = {**os.environ, "QT_SCALE_FACTOR": str(scale), "QT_QPA_PLATFORM": "xcb"}
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    offer = None
    try:
        main = desk.window(MAIN_TITLE, timeout=60)
        offer = Offer(desk, picture, "image/png")
        height = main.client_size()[1] / scale
        desk.click(main, round(PASTE[0] * scale),
                   round((height - MAIN_CLIENT[1] + PASTE[1]) * scale))
        colours = {bytes((b, g, r)) for r, g, b in DOTS}

        def shot():
            g = main.x.get_geometry()
            image = main.x.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
            return g.width, g.height, image.data

        def showing():
            width, height, data = shot()
            stride = len(data) // height
            middle = height // 3
            row = data[middle * stride: middle * stride + 4 * width]
            return sum(row[4 * x: 4 * x + 3] in colours for x in range(width)) > width // 2

        wait_until("the pasted picture showing", showing, 60, interval=0.2)
        desk.ping(main)
        width, height, data = shot()
    finally:
        if offer is not None:
            offer.end()
        process.kill()
        process.wait()

    stride = len(data) // height

    def pixel(x, y):
        b, g, r = data[y * stride + 4 * x: y * stride + 4 * x + 3]
        return (r, g, b)

    # The display: the rectangle of the dots.
    xs, ys = [], []
    for y in range(0, height, 2):
        for x in range(0, width, 2):
            if pixel(x, y) in DOTS:
                xs.append(x)
                ys.append(y)
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    while left > 0 and pixel(left - 1, (top + bottom) // 2) in DOTS:
        left -= 1
    while pixel(right + 1, (top + bottom) // 2) in DOTS:
        right += 1
    while top > 0 and pixel((left + right) // 2, top - 1) in DOTS:
        top -= 1
    while pixel((left + right) // 2, bottom + 1) in DOTS:
        bottom += 1
    display_w, display_h = right - left + 1, bottom - top + 1

    def rows_of(colour):
        return [y - top for y in range(top, bottom + 1)
                if sum(pixel(x, y) == colour for x in range(left, right + 1)) > display_w * 0.9]

    white, black = rows_of(WHITE), rows_of(BLACK)
    # Each device pixel against the dot nearest its centre.
    picture_dots = dot_rows()
    pw, ph = PICTURE
    wrong = 0
    checked = 0
    lines = set(white) | set(black)
    for dy in range(0, display_h):
        if dy in lines:
            continue
        sy = ((2 * dy + 1) * ph) // (2 * display_h)
        for dx in range(0, display_w, 3):
            sx = ((2 * dx + 1) * pw) // (2 * display_w)
            checked += 1
            if pixel(left + dx, top + dy) != DOTS[(picture_dots[sy] >> sx) & 1]:
                wrong += 1
    return {"display": [display_w, display_h], "white": white, "black": black,
            "wrong": wrong, "checked": checked}


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "measure":
        print(json.dumps(measure(sys.argv[2], float(sys.argv[3]), sys.argv[4])))
        return 0
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    with_xvfb = os.path.join(HERE, "..", "..", "scripts", "with-xvfb.sh")
    with tempfile.TemporaryDirectory() as work:
        picture = os.path.join(work, "dots.png")
        write_picture(picture)
        seen = {}
        for scale, screen in ((1, "1280x800x24"), (2, "2560x1600x24")):
            result = subprocess.run(
                [with_xvfb, screen, sys.executable, os.path.abspath(__file__), "measure",
                 program, str(scale), picture],
                capture_output=True, text=True, timeout=180,
            )
            if result.returncode != 0:
                print(f"FAIL: at scale {scale}: {result.stderr.strip()}", file=sys.stderr)
                return 1
            seen[scale] = json.loads(result.stdout)
            print(f"scale {scale}: display {seen[scale]['display']}, white line rows "
                  f"{seen[scale]['white']}, black line rows {seen[scale]['black']}, "
                  f"{seen[scale]['wrong']} of {seen[scale]['checked']} pixels not the nearest dot")
    one, two = seen[1], seen[2]
    failures = []
    if two["display"] != [2 * v for v in one["display"]]:
        failures.append(f"the display at 200 % is {two['display']}, not twice {one['display']}")
    for line in ("white", "black"):
        expected = [r for y in one[line] for r in (2 * y, 2 * y + 1)]
        if not one[line] or two[line] != expected:
            failures.append(f"the {line} line's device rows at 200 % are {two[line]}, "
                            f"not {expected} (at 100 %: {one[line]})")
    for scale, result in seen.items():
        # A few pixels at the lines' ends and the display's edge may differ.
        if result["wrong"] > result["checked"] // 200:
            failures.append(f"at scale {scale}, {result['wrong']} of {result['checked']} display "
                            "pixels do not show the picture pixel nearest their centre")
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        return 1
    print("PASS: at 200 % the layout doubles, the guide lines cover their rows' device rows, "
          "and every device pixel shows its own picture pixel")
    return 0


if __name__ == "__main__":
    sys.exit(main())
