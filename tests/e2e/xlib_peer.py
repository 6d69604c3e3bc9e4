#!/usr/bin/python3
"""Programs on the other side of the X clipboard, at the protocol's level,
for the end-to-end tests of how the program hands over its picture.

  xlib_peer.py time                       prints the server's time now
  xlib_peer.py restart <out.png>          reads the PNG, gives up after a few
                                          pieces and asks again into the same
                                          property of the same window; then
                                          the same with a new window that has
                                          the old one's id; saves the last
  xlib_peer.py shared <main> <out>        reads two PNGs and the BMP into one
                                          window at once (<out>-1.png,
                                          <out>-2.png, <out>.bmp); then names
                                          the program's window <main> and the
                                          root window as receivers: nothing
                                          may be written there, nor what the
                                          program watches there changed
  xlib_peer.py dated <time> <out.png>     asks for the PNG with a request
                                          dated <time> (before the program
                                          took the clipboard): refused; then
                                          dated now, and saves it
  xlib_peer.py ask-and-close <main>       asks for the PNG the moment the
                                          program takes the clipboard, closes
                                          the copy's message box and the
                                          window <main> as soon as the box
                                          shows, and expects an answer
  xlib_peer.py manager <out.png> <out.bmp>
                                          a clipboard manager: saves the PNG
                                          and BMP when an owner asks it to
                                          save (SAVE_TARGETS); serves until
                                          ended
  xlib_peer.py slow <out.bmp>             reads the BMP as a slow but live
                                          receiver on a busy machine does:
                                          takes each of the first pieces only
                                          some seconds after it came; then the
                                          PNG and the BMP at once (MULTIPLE),
                                          the BMP as slowly; saves the BMP
                                          and <out.bmp>.png
  xlib_peer.py close <window>             asks the window to close, as a
                                          window manager's close box does

Each command exits 0 when what it expects happened, 1 when not (saying why),
and 2 on bad use. Runs with Debian's Python (/usr/bin/python3), which has
python3-xlib.
"""
import os
import select
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

# A sender that says nothing for this long has stalled: a healthy one answers
# within milliseconds on a quiet machine, but within seconds on a loaded one
# under the sanitizers, and only a stuck one should fail the test.
SILENCE_SECONDS = 60
# Pieces read before a receiver gives up in "restart".
PIECES_BEFORE_GIVING_UP = 3
# How long "slow" leaves each of its first pieces before it takes it: longer
# than a piece may wait in Qt's own transfers (5 s), well within the time a
# sender should wait for a receiver that is still there.
SLOW_PIECE_SECONDS = 6
SLOW_PIECES = 2


class Failed(Exception):
    pass


class Peer:
    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.atoms = {}

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.display.intern_atom(name)
        return self.atoms[name]

    def window(self):
        return self.root.create_window(
            0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask
        )

    def next_event(self, seconds=SILENCE_SECONDS):
        deadline = time.monotonic() + seconds
        while not self.display.pending_events():
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError
            select.select([self.display], [], [], left)
        return self.display.next_event()

    def server_time(self):
        """The server's time now: that of a property change on a new window."""
        window = self.window()
        window.change_property(self.atom("DUSKLINE_TEST_TIME"), Xatom.INTEGER, 32, [0])
        while True:
            e = self.next_event()
            if e.type == X.PropertyNotify and e.window.id == window.id:
                window.destroy()
                return e.time


class Transfer:
    """One request to the clipboard's owner and what came of it."""

    def __init__(self, target, prop):
        self.target = target
        self.property = prop
        self.state = "asked"  # then "pieces", "done" or "refused"
        self.data = bytearray()
        self.values = []  # when the answer is a list (of targets)
        self.size = None  # announced by INCR
        self.pieces = 0

    def take_piece(self, value):
        """A piece of the bytes announced (INCR); an empty one ends them."""
        if len(value) == 0:
            self.state = "done"
            if len(self.data) != self.size:
                raise Failed(f"announced {self.size} bytes, received {len(self.data)}")
        else:
            self.data += bytes(value)
            self.pieces += 1

    def describe(self, peer):
        name = peer.display.get_atom_name(self.target)
        if self.state == "refused":
            return f"{name}: refused"
        return f"{name}: {len(self.data)} bytes in {self.pieces} pieces ({self.state})"


def fetch(peer, window, transfers, when=X.CurrentTime, give_up_after_pieces=None, taken=None):
    """Asks for every transfer at once into the window and takes the answers
    as they come, each a piece at a time when the owner sends one (INCR).
    Stops when all have ended, or when one has taken give_up_after_pieces.
    taken: the events taken since the transfers were asked for, when they
    were already."""
    clipboard = peer.atom("CLIPBOARD")
    incr = peer.atom("INCR")
    events = list(taken or [])
    if taken is None:
        for t in transfers:
            window.convert_selection(clipboard, t.target, t.property, when)
        peer.display.flush()

    def read(t):
        return window.get_property(t.property, X.AnyPropertyType, 0, 1 << 28, True)

    while any(t.state in ("asked", "pieces") for t in transfers):
        try:
            e = events.pop(0) if events else peer.next_event()
        except TimeoutError:
            raise Failed(
                "the clipboard's owner stalled: "
                + "; ".join(t.describe(peer) for t in transfers)
            )
        if e.type == X.SelectionNotify and e.requestor.id == window.id:
            asked = [t for t in transfers if t.state == "asked" and t.target == e.target]
            if e.property == X.NONE:
                if asked:
                    asked[0].state = "refused"
                continue
            t = next((t for t in asked if t.property == e.property), None)
            if t is None:
                continue
            reply = read(t)
            if reply is None:
                raise Failed("the answer's property is not there")
            if reply.property_type == incr:
                t.size = reply.value[0]
                t.state = "pieces"
            elif reply.format == 32:
                t.values = list(reply.value)
                t.state = "done"
            else:
                t.data += bytes(reply.value)
                t.state = "done"
        elif (
            e.type == X.PropertyNotify
            and e.window.id == window.id
            and e.state == X.PropertyNewValue
        ):
            t = next((t for t in transfers if t.property == e.atom), None)
            if t is None or t.state != "pieces":
                continue
            reply = read(t)
            if reply is None:
                continue
            t.take_piece(reply.value)
            if give_up_after_pieces is not None and t.pieces >= give_up_after_pieces:
                return


def save(path, data):
    with open(path, "wb") as f:
        f.write(data)


def restart(out_path):
    peer = Peer()
    png = peer.atom("image/png")
    prop = peer.atom("DUSKLINE_TEST_PASTE")
    window = peer.window()
    # Gives up, then asks again into the same property.
    first = Transfer(png, prop)
    fetch(peer, window, [first], give_up_after_pieces=PIECES_BEFORE_GIVING_UP)
    if first.state != "pieces":
        raise Failed("the PNG did not come in pieces: " + first.describe(peer))
    again = Transfer(png, prop)
    fetch(peer, window, [again])
    if again.state != "done" or again.data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failed("asked again, the same window got " + again.describe(peer))
    # Gives up, its window ends, and a new window with the same id asks (as
    # a receiver killed and started again may find).
    fetch(peer, window, [Transfer(png, prop)], give_up_after_pieces=PIECES_BEFORE_GIVING_UP)
    old_id = window.id
    window.destroy()
    window = peer.window()
    if window.id != old_id:
        raise Failed("the new window did not get the old one's id")
    last = Transfer(png, prop)
    fetch(peer, window, [last])
    if last.state != "done" or last.data != again.data:
        raise Failed("a new window with the old id got " + last.describe(peer))
    save(out_path, last.data)
    print(f"xlib_peer: asked again after giving up, twice: {len(last.data)} bytes each time")


def take_slowly(peer, window, transfers, slow):
    """Takes the pieces of transfers already announced (INCR, their
    property deleted), those of slow as a slow receiver does: each of the
    first SLOW_PIECES pieces only SLOW_PIECE_SECONDS after it came."""
    while any(t.state == "pieces" for t in transfers):
        while True:
            try:
                e = peer.next_event()
            except TimeoutError:
                raise Failed("the next piece did not come: "
                             + "; ".join(t.describe(peer) for t in transfers))
            t = next((t for t in transfers if t.state == "pieces"
                      and e.type == X.PropertyNotify and e.window.id == window.id
                      and e.atom == t.property and e.state == X.PropertyNewValue), None)
            if t is not None:
                break
        if t is slow and t.pieces < SLOW_PIECES:
            time.sleep(SLOW_PIECE_SECONDS)
        reply = window.get_property(t.property, X.AnyPropertyType, 0, 1 << 28, True)
        if reply is None:
            continue  # taken with the last event's piece
        t.take_piece(reply.value)


def answer_to(peer, window, what):
    while True:
        try:
            e = peer.next_event()
        except TimeoutError:
            raise Failed(f"no answer to the request for {what}")
        if e.type == X.SelectionNotify and e.requestor.id == window.id:
            return e


def announced(peer, window, t):
    """Reads the answer's property: the bytes, or the size to come (INCR)."""
    reply = window.get_property(t.property, X.AnyPropertyType, 0, 1 << 28, True)
    if reply is None:
        raise Failed("the answer's property is not there: " + t.describe(peer))
    if reply.property_type == peer.atom("INCR"):
        t.size = reply.value[0]
        t.state = "pieces"
    else:
        t.data += bytes(reply.value)
        t.state = "done"


def slow(out_path):
    peer = Peer()
    clipboard = peer.atom("CLIPBOARD")
    png, bmp = peer.atom("image/png"), peer.atom("image/bmp")
    window = peer.window()
    # The BMP alone.
    alone = Transfer(bmp, peer.atom("DUSKLINE_TEST_SLOW"))
    window.convert_selection(clipboard, alone.target, alone.property, X.CurrentTime)
    peer.display.flush()
    if answer_to(peer, window, "the BMP").property == X.NONE:
        raise Failed("the request for the BMP was refused")
    announced(peer, window, alone)
    if alone.state != "pieces":
        raise Failed("the BMP did not come in pieces")
    take_slowly(peer, window, [alone], alone)
    # The PNG, the BMP and the time of the copy at once (MULTIPLE), as
    # clipboard managers ask; the BMP taken slowly again.
    pairs = [Transfer(png, peer.atom("DUSKLINE_TEST_MULTIPLE_PNG")),
             Transfer(bmp, peer.atom("DUSKLINE_TEST_MULTIPLE_BMP")),
             Transfer(peer.atom("TIMESTAMP"), peer.atom("DUSKLINE_TEST_MULTIPLE_TIME"))]
    asked = peer.atom("DUSKLINE_TEST_MULTIPLE")
    window.change_property(asked, peer.atom("ATOM_PAIR"), 32,
                           [a for t in pairs for a in (t.target, t.property)])
    window.convert_selection(clipboard, peer.atom("MULTIPLE"), asked, X.CurrentTime)
    peer.display.flush()
    if answer_to(peer, window, "several formats at once").property == X.NONE:
        raise Failed("the request for several formats at once was refused")
    answered = window.get_property(asked, X.AnyPropertyType, 0, 64, True)
    for i, t in enumerate(pairs[:2]):
        if answered is None or answered.value[2 * i] != t.target:
            raise Failed("of several formats at once, one was refused: "
                         + peer.display.get_atom_name(t.target))
        announced(peer, window, t)
    take_slowly(peer, window, pairs[:2], pairs[1])
    if bytes(pairs[1].data) != bytes(alone.data):
        raise Failed("the BMP of several formats at once is not the BMP asked for alone")
    save(out_path, alone.data)
    save(out_path + ".png", pairs[0].data)
    print("xlib_peer: took the BMP slowly, alone and with the PNG at once "
          f"({SLOW_PIECE_SECONDS} s before each of the first pieces): "
          + "; ".join(t.describe(peer) for t in (alone, *pairs[:2])))


def event_masks(window):
    return window.get_attributes().all_event_masks


def shared(main_id, out_prefix):
    peer = Peer()
    png = peer.atom("image/png")
    bmp = peer.atom("image/bmp")
    window = peer.window()
    transfers = [
        Transfer(png, peer.atom("DUSKLINE_TEST_PNG_1")),
        Transfer(png, peer.atom("DUSKLINE_TEST_PNG_2")),
        Transfer(bmp, peer.atom("DUSKLINE_TEST_BMP")),
    ]
    fetch(peer, window, transfers)
    for t in transfers:
        if t.state != "done":
            raise Failed("one window, three at once: " + t.describe(peer))
    if transfers[0].data != transfers[1].data:
        raise Failed("the two PNGs read at once differ")
    if transfers[0].pieces == 0 or transfers[2].pieces == 0:
        raise Failed("not both the PNG and the BMP came in pieces")
    save(out_prefix + "-1.png", transfers[0].data)
    save(out_prefix + "-2.png", transfers[1].data)
    save(out_prefix + ".bmp", transfers[2].data)

    main = peer.display.create_resource_object("window", main_id)
    prop = peer.atom("DUSKLINE_TEST_FOREIGN")
    for name, receiver in (("the program's window", main), ("the root window", peer.root)):
        before = event_masks(receiver)
        receiver.convert_selection(peer.atom("CLIPBOARD"), png, prop, X.CurrentTime)
        # The program takes requests in order: once this one is answered,
        # that one has been handled.
        check = Transfer(peer.atom("TARGETS"), peer.atom("DUSKLINE_TEST_TARGETS"))
        fetch(peer, window, [check])
        if receiver.get_property(prop, X.AnyPropertyType, 0, 1) is not None:
            raise Failed(f"the PNG was written to {name}")
        if event_masks(receiver) != before:
            raise Failed(
                f"what is watched on {name} changed: {before:#x} before, "
                f"{event_masks(receiver):#x} after"
            )
    print("xlib_peer: one window read two PNGs and the BMP at once; foreign receivers refused")


def dated(old_time, out_path):
    peer = Peer()
    png = peer.atom("image/png")
    window = peer.window()
    old = Transfer(png, peer.atom("DUSKLINE_TEST_OLD"))
    fetch(peer, window, [old], when=old_time)
    if old.state != "refused":
        raise Failed("a request dated before the copy got " + old.describe(peer))
    now = Transfer(png, peer.atom("DUSKLINE_TEST_NOW"))
    fetch(peer, window, [now], when=peer.server_time())
    if now.state != "done":
        raise Failed("a request dated now got " + now.describe(peer))
    save(out_path, now.data)
    print(f"xlib_peer: refused when dated {old_time}, answered when dated now")


def window_name(peer, window):
    for name, kind in (("_NET_WM_NAME", peer.atom("UTF8_STRING")), ("WM_NAME", Xatom.STRING)):
        reply = window.get_property(peer.atom(name), kind, 0, 256)
        if reply is not None:
            value = reply.value
            return value.decode() if isinstance(value, bytes) else str(value)
    return ""


def close(peer, window):
    protocols = peer.atom("WM_PROTOCOLS")
    message = event.ClientMessage(
        window=window,
        client_type=protocols,
        data=(32, [peer.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]),
    )
    window.send_event(message)
    peer.display.flush()


def ask_and_close(main_id):
    peer = Peer()
    clipboard = peer.atom("CLIPBOARD")
    window = peer.window()
    peer.root.change_attributes(event_mask=X.SubstructureNotifyMask)
    peer.display.sync()
    print("xlib_peer: ready", flush=True)
    deadline = time.monotonic() + 60
    while peer.display.get_selection_owner(clipboard) == X.NONE:
        if time.monotonic() > deadline:
            raise Failed("the program never took the clipboard")
        time.sleep(0.001)
    # The encoder has just started: this request waits for it.
    transfer = Transfer(peer.atom("image/png"), peer.atom("DUSKLINE_TEST_PASTE"))
    window.convert_selection(clipboard, transfer.target, transfer.property, X.CurrentTime)
    peer.display.flush()
    taken = []  # the answer, should it come before the box
    while True:
        e = peer.next_event(30)
        if e.type == X.MapNotify and window_name(peer, e.window) == "duskline":
            break
        taken.append(e)
    close(peer, e.window)
    close(peer, peer.display.create_resource_object("window", main_id))
    print("xlib_peer: asked, then closed the program", flush=True)
    # The answer: a refusal, or the PNG if the encoder was quicker.
    fetch(peer, window, [transfer], taken=taken)
    print("xlib_peer: answered: " + transfer.describe(peer))


def manager(png_path, bmp_path):
    peer = Peer()
    manager_atom = peer.atom("CLIPBOARD_MANAGER")
    save_targets = peer.atom("SAVE_TARGETS")
    owner = peer.window()
    owner.set_selection_owner(manager_atom, X.CurrentTime)
    if peer.display.get_selection_owner(manager_atom) != owner:
        raise Failed("could not become the clipboard manager")
    print("xlib_peer: ready", flush=True)
    saves = 0
    while True:
        try:
            e = peer.next_event(600)
        except TimeoutError:
            return
        if e.type != X.SelectionRequest:
            continue
        answer = X.NONE
        if e.selection == manager_atom and e.target == save_targets:
            saves += 1
            # Each save replaces the last: what the manager keeps is what the
            # last one brought.
            for path in (png_path, bmp_path):
                if os.path.exists(path):
                    os.remove(path)
            fetched = save_contents(peer, png_path, bmp_path)
            print(f"xlib_peer: save {saves}: {fetched}", flush=True)
            answer = e.property
        notify = event.SelectionNotify(
            time=e.time,
            requestor=e.requestor,
            selection=e.selection,
            target=e.target,
            property=answer,
        )
        e.requestor.send_event(notify)
        peer.display.flush()


def save_contents(peer, png_path, bmp_path):
    """Fetches the clipboard's targets, then its PNG and BMP at once into one
    window, as clipboard managers do."""
    window = peer.window()
    targets = Transfer(peer.atom("TARGETS"), peer.atom("DUSKLINE_TEST_TARGETS"))
    try:
        fetch(peer, window, [targets])
        offered = set(targets.values)
        wanted = [
            (Transfer(peer.atom(name), peer.atom("DUSKLINE_SAVE_" + name[6:])), path)
            for name, path in (("image/png", png_path), ("image/bmp", bmp_path))
            if peer.atom(name) in offered
        ]
        fetch(peer, window, [t for t, _ in wanted])
    except Failed as failure:
        window.destroy()
        return f"failed: {failure}"
    window.destroy()
    for t, path in wanted:
        if t.state == "done":
            save(path, t.data)
    return "; ".join(t.describe(peer) for t, _ in wanted) or "no picture offered"


def close_window(window_id):
    peer = Peer()
    close(peer, peer.display.create_resource_object("window", int(window_id)))


def main(argv):
    commands = {
        "time": (0, lambda: print(Peer().server_time())),
        "restart": (1, lambda out: restart(out)),
        "shared": (2, lambda main, out: shared(int(main), out)),
        "dated": (2, lambda when, out: dated(int(when), out)),
        "ask-and-close": (1, lambda main: ask_and_close(int(main))),
        "manager": (2, manager),
        "slow": (1, slow),
        "close": (1, close_window),
    }
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][0]:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        commands[argv[1]][1](*argv[2:])
    except Failed as failure:
        print(f"xlib_peer {argv[1]}: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
