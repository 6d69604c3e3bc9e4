// What the top-level windows (forms, dialogs) share.
#pragma once

#include <windows.h>

namespace duskline::platform::win32 {

// Places the window, frame included, in the middle of the primary screen:
// (screen - frame) / 2 each way, remainder dropped, raised to 0.
void centre_on_primary_screen(HWND window);

// Ends the event loop once none of the program's windows shows any more.
void quit_when_no_window_shows();

} // namespace duskline::platform::win32
