// The program's picture on a Wayland desktop's clipboard, handed over
// without holding up the window.
//
// Qt's Wayland clipboard answers another program's request on the
// user-interface thread with one blocking write of the whole data into the
// pipe the receiver reads from: a photograph's PNG of 30 MB or more. A
// receiver that reads slowly holds up the window for as long as it takes,
// and one that stops reading halfway freezes it for good.
//
// So on Wayland the program puts its own data source on the clipboard, on
// Qt's connection to the compositor but with events of its own, which a
// thread of its own handles: it writes the bytes a piece at a time as each
// receiver takes them, several receivers at once, and gives up on one that
// takes nothing for 10 s. The PNG comes from the encoder that starts when
// the picture is copied; the other formats (BMP, JPEG, ...) are encoded
// once each, on a thread of their own, on their first request.
//
// A program takes the clipboard through a data device. Compositors send a
// drag to one data device of a program (weston to its newest), which must
// be Qt's, or drops on the window would go nowhere; so the program makes a
// device of its own only for the moment of taking the clipboard, and lets
// go of it once the compositor has dealt with the request and then with the
// device's release: until then the compositor may still make offers on it,
// and an offer that came for a device already let go of would end the
// program's connection.
#pragma once

#include <memory>

#include "picture_mime_data.h"

namespace duskline::platform {

// Puts the data on the clipboard through the program's own data source;
// false when the program does not run on Wayland or the compositor lacks
// what this needs, and Qt's clipboard is to be used instead.
bool offer_on_wayland_clipboard(std::unique_ptr<PictureMimeData> data);

// The data the program has on the Wayland clipboard through its own source,
// while the clipboard still holds it; null otherwise. For the program's own
// paste, which then needs no trip through a pipe.
const PictureMimeData* picture_on_wayland_clipboard();

} // namespace duskline::platform
