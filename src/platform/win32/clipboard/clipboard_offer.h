// The program's copy on Windows' clipboard, offered by delayed rendering.
//
// Copying puts only the names of the formats on the clipboard ("PNG" first,
// then a 24-bit bottom-up CF_DIB), owned by a hidden window of ours that
// keeps the picture: a copy of the picture's value, so later runs never
// change what was copied. Nothing is encoded until a program asks for a
// format (WM_RENDERFORMAT); the clipboard is then open for that program,
// and each format is encoded at most once. When our window goes (at the
// program's end) it encodes what was not asked for yet, then opens the
// clipboard just to hand both formats over if it still owns it
// (WM_RENDERALLFORMATS): the copy outlives the program. When another copy
// replaces ours (WM_DESTROYCLIPBOARD) the picture is let go.
#pragma once

#include <optional>

#include "picture.h"

namespace duskline::platform::win32 {

// Empties the clipboard and offers the picture on it. Throws a Failure for an
// empty picture, or when the clipboard cannot be opened or does not then
// offer it.
void offer_on_clipboard(const Picture& picture);

// Our copy, while the clipboard still holds it.
std::optional<Picture> own_clipboard_picture();

// What the program's end does: the formats not asked for yet are encoded
// and handed to the clipboard, and the window goes. A later copy makes a new
// one.
void leave_clipboard();

// How many formats of our copies have been encoded so far (none until a
// program asks).
int clipboard_encodings();

} // namespace duskline::platform::win32
