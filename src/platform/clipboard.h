// Pictures to and from the system clipboard.
//
// Reading takes the first offered format that decodes (see picture_decode.h
// for what arrives and the size limits); the program's own picture, copied
// earlier, is taken back as it is. A clipboard without a picture but with the
// addresses of copied files gives the first file's picture (copied_files.h). Writing offers the
// picture as PNG first, encoded in the background, and in every other format Qt writes, each
// encoded on request (see picture_mime_data.h).
#pragma once

#include "picture.h"
#include "picture_decode.h"

namespace duskline::platform {

// Whether the clipboard offers a picture in any image format Qt can read, or
// the addresses of copied files (which may turn out to hold none).
bool clipboard_has_picture();

// Reads the clipboard's picture: one transfer and one decoding of the data.
// Throws a Failure with a clear message when the clipboard cannot be read,
// holds no picture any more, holds one too large to take, or holds addresses
// of no readable picture on this computer; throws
// PictureOutOfMemory when memory runs out.
Picture read_clipboard_picture();

// Empties the clipboard and puts the picture on it; throws a Failure unless
// the clipboard then really holds it.
void write_clipboard_picture(const Picture& picture);

} // namespace duskline::platform
