// Pictures to and from the system clipboard.
#pragma once

#include <QImage>

#include "picture.h"

namespace duskline::platform {

// Whether the clipboard offers a picture in any image format Qt can read.
bool clipboard_has_picture();

// Reads the clipboard's picture. Transparency is flattened onto white; a
// palette picture arrives as plain colour. Throws a Failure with a clear
// message when the clipboard cannot be read, holds no picture any more, or
// holds one too large to take.
Picture read_clipboard_picture();

// Empties the clipboard and puts the picture on it; throws a Failure unless
// the clipboard then really holds it.
void write_clipboard_picture(const Picture& picture);

// Conversions between pictures and Qt images.
Picture picture_from_image(const QImage& image);
QImage image_from_picture(const Picture& picture);

} // namespace duskline::platform
