// The scale the desktop gives a window's screen: its DPI over 96. The
// platform interface speaks in pixels of an unscaled screen, Windows in the
// screen's own; the front end converts at the boundary, here. At 96 DPI the
// conversions change nothing.
#pragma once

#include <windows.h>

#include "geometry.h"

namespace duskline::platform::win32 {

struct ScreenScale {
    UINT dpi = USER_DEFAULT_SCREEN_DPI;

    // Nearest pixel, halves away from zero (MulDiv). On any screen of 96 DPI
    // or more, logical(device(x)) == x.
    int device(int logical) const { return MulDiv(logical, int(dpi), USER_DEFAULT_SCREEN_DPI); }
    int logical(int device) const { return MulDiv(device, USER_DEFAULT_SCREEN_DPI, int(dpi)); }

    // By its edges, so that controls that touch keep touching at any scale.
    RECT device_rect(const Rect& logical_rect) const;
    Rect logical_rect(const RECT& device_rect) const;
};

// The scale of the screen the window is on; for a child, its top-level
// window's. Where Windows cannot tell a window's own (before Windows 10's
// version 1607), the desktop's, as for a null window.
ScreenScale scale_of(HWND window);

// The outer size of a window with this style whose client area measures
// width x height device pixels, with the frame drawn for the scale.
SIZE frame_size(DWORD style, DWORD ex_style, int width, int height, ScreenScale scale);

} // namespace duskline::platform::win32
