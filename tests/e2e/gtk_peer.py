#!/usr/bin/python3
"""The GTK 3 program on the other side of the clipboard in the end-to-end tests.

  gtk_peer.py offer <picture>   puts the picture on the clipboard as GTK does
                                (PNG first, then every format gdk-pixbuf
                                writes) and serves it until another program
                                takes the clipboard over (a minute at most)
  gtk_peer.py read <out.png>    reads the clipboard's picture as GTK does (it
                                asks for the format it prefers) and saves it
  gtk_peer.py drag-file <file>  shows a window at the screen's top left
                                corner (100 x 100) from which the file is
                                dragged as a file manager drags it
                                (text/uri-list); says "ready" when it shows,
                                "pointer in" when the pointer enters it,
                                "accepted as <action>" when a target takes
                                the drag, and which action the drop was
                                taken as
  gtk_peer.py drag-picture <picture>
                                the same, dragging the picture itself as an
                                image viewer does (PNG and the other formats
                                gdk-pixbuf writes)

Runs with Debian's Python (/usr/bin/python3), which has PyGObject.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkPixbuf, GLib, Gtk  # noqa: E402

SERVE_AT_MOST_SECONDS = 60


def offer(path):
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)

    def owner_changed(_clipboard, event):
        # Our own window owns it right after set_image; any other owner (a
        # window GDK does not know: None) means someone else took over.
        if event.owner is None:
            Gtk.main_quit()

    clipboard.connect("owner-change", owner_changed)
    clipboard.set_image(GdkPixbuf.Pixbuf.new_from_file(path))
    GLib.timeout_add_seconds(SERVE_AT_MOST_SECONDS, Gtk.main_quit)
    Gtk.main()
    return 0


def read(path):
    pixbuf = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_image()
    if pixbuf is None:
        print("gtk_peer: no picture on the clipboard", file=sys.stderr)
        return 1
    pixbuf.savev(path, "png", [], [])
    return 0


def drag(kind, path):
    window = Gtk.Window(title="gtk drag source")
    window.set_default_size(100, 100)
    window.move(0, 0)
    source = Gtk.EventBox()
    window.add(source)
    source.drag_source_set(
        Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE
    )
    if kind == "drag-file":
        source.drag_source_add_uri_targets()
    else:
        source.drag_source_add_image_targets()

    def data_get(_widget, _context, data, _info, _time):
        if kind == "drag-file":
            data.set_uris([GLib.filename_to_uri(path, None)])
        else:
            data.set_pixbuf(GdkPixbuf.Pixbuf.new_from_file(path))

    def drag_end(_widget, context):
        print("dropped as", context.get_selected_action().value_names[0], flush=True)

    # What the hand waits for: the pointer over the source before it
    # presses, and a target that takes the drag before it lets go.
    def drag_begin(_widget, context):
        context.connect("action-changed", lambda _context, action: print(
            "accepted as", action.value_names[0] if action else "nothing", flush=True))

    source.add_events(Gdk.EventMask.ENTER_NOTIFY_MASK)
    source.connect("enter-notify-event", lambda *_: print("pointer in", flush=True))
    source.connect("drag-begin", drag_begin)
    source.connect("drag-data-get", data_get)
    source.connect("drag-end", drag_end)
    window.connect("map-event", lambda *_: print("ready", flush=True))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    GLib.timeout_add_seconds(SERVE_AT_MOST_SECONDS, Gtk.main_quit)
    Gtk.main()
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] in ("offer", "read"):
        sys.exit((offer if sys.argv[1] == "offer" else read)(sys.argv[2]))
    if len(sys.argv) == 3 and sys.argv[1] in ("drag-file", "drag-picture"):
        sys.exit(drag(sys.argv[1], sys.argv[2]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
