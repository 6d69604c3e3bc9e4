// A push button drawn with the desktop's visual style but its caption in the
// font the program gave it: a style may name a font of its own for buttons
// (Wine's does, of regular weight), which Windows' button would draw its
// caption in, and the layout's captions are bold.
#pragma once

#include <windows.h>

namespace duskline::platform::win32 {

// Paints the button (WM_PAINT) when a visual style draws it: its face in the
// style's look for its state, the caption in the button's own font, and the
// focus frame. Returns false, having drawn nothing, without a visual style.
bool paint_themed_button(HWND button);

} // namespace duskline::platform::win32
