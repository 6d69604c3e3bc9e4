// Handing the copied picture to other programs on an X11 desktop without
// holding up the window.
//
// Qt answers a request for the clipboard's contents on the user-interface
// thread, and all at once: it waits there for the data, then writes it to
// the display server in pieces of the largest request the server takes
// (16 MB), each write blocking until the server has read it all, and gives
// up for good on a receiver that takes longer than 5 s over a piece. For a
// photograph's PNG that freezes the window for as long as the encoder still
// needs, and again for a quarter of a second or more per piece; the server
// and the receiver also meet fresh memory for every such piece; and a
// receiver that is slow but alive (a clipboard manager on a busy machine)
// loses the picture. And while the program ends, Qt hands over no pieces at
// all: a clipboard manager saving the contents then gets nothing larger than
// 16 MB.
//
// So on X11 the program answers requests for every format of its picture
// itself (PNG, BMP, JPEG and the others it offers), the way the clipboard
// protocol lets an owner answer: later, once the bytes are encoded, and in
// pieces of 1 MiB handed over one at a time as the receiver takes them
// (INCR), each an instant's work for the event loop; a receiver that takes
// no piece for 10 s has gone away. Requests dated before the program took
// the clipboard, or naming a root window or one of the program's own as the
// receiver, are refused. When the program ends, it first lets a clipboard
// manager save the contents, handed over by this sender, refuses the
// requests still waiting for their bytes and finishes the transfers under
// way. A request for several formats at once (MULTIPLE, as clipboard
// managers make) gets each of the picture's formats the same way, and the
// other formats it names refused; one that names none of the picture's, and
// the requests for the list of formats (TARGETS) and the like, Qt answers.
#pragma once

namespace duskline::platform {

// Starts answering requests for the program's picture on the clipboard, when
// the program runs on X11; does nothing elsewhere, or when it already does.
void answer_picture_requests_without_waiting();

} // namespace duskline::platform
