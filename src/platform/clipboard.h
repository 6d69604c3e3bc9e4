// Pictures to and from the system clipboard.
//
// Reading takes the first offered format that decodes, within the size
// limits of pictures that come in; the program's own picture, copied
// earlier, is taken back as it is. A clipboard without a picture but with
// the addresses of copied files gives the first file's picture that is on
// this computer and can be read. Writing offers the picture in the formats
// other programs ask for, PNG first.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <string>

#include "picture.h"
#include "picture_limits.h"

namespace duskline::platform {

// Whether the clipboard offers a picture in any format the program reads, or
// the addresses of copied files (which may turn out to hold none).
bool clipboard_has_picture();

// Reads the clipboard's picture: one transfer and one decoding of the data.
// Throws a Failure with a clear message when the clipboard cannot be read,
// holds no picture any more, holds one too large to take, or holds addresses
// of no readable picture on this computer; throws PictureOutOfMemory
// (picture_limits.h) when memory runs out.
Picture read_clipboard_picture();

// read_clipboard_picture() in two steps, so that files are read where a
// picture may take seconds to load: the clipboard is read now (a picture on
// it transferred and decoded, copied files only named), and the reader
// returned, which may run on any thread, gives the picture, reading the
// copied files. Each step throws as read_clipboard_picture() does.
std::function<Picture()> clipboard_picture_reader();

// Empties the clipboard and puts the picture on it; throws a Failure unless
// the clipboard then really holds it.
void write_clipboard_picture(const Picture& picture);

// Empties the clipboard and puts the text (UTF-8) on it, as plain text;
// throws a Failure unless the clipboard then holds it.
void write_clipboard_text(const std::string& text);

} // namespace duskline::platform
