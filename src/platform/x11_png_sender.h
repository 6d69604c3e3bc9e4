// Handing the copied picture's PNG to other programs on an X11 desktop
// without holding up the window.
//
// Qt answers a request for the clipboard's contents on the user-interface
// thread, and all at once: it waits there for the data, then writes it to
// the display server in pieces of the largest request the server takes
// (16 MB), each write blocking until the server has read it all. For a
// photograph's PNG that freezes the window for as long as the encoder still
// needs, and again for a quarter of a second or more per piece; the server
// and the receiver also meet fresh memory for every such piece. And while
// the program ends, Qt hands over no pieces at all: a clipboard manager
// saving the contents then gets no PNG larger than 16 MB.
//
// So on X11 the program answers requests for the PNG itself, the way the
// clipboard protocol lets an owner answer: later, once the encoder has
// finished, and in pieces of 1 MiB handed over one at a time as the receiver
// takes them (INCR), each an instant's work for the event loop. Requests
// dated before the program took the clipboard, or naming a root window or
// one of the program's own as the receiver, are refused. When the program
// ends, it first lets a clipboard manager save the contents, the PNG handed
// over by this sender, refuses the requests still waiting for the encoder
// and finishes the transfers under way. Every other request is still
// answered by Qt.
#pragma once

namespace duskline::platform {

// Starts answering requests for the program's PNG on the clipboard, when the
// program runs on X11; does nothing elsewhere, or when it already does.
void answer_png_requests_without_waiting();

} // namespace duskline::platform
