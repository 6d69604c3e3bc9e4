// The Win32 test driver's own message-only window: actions posted to it run
// from whichever message loop runs next (the program's, a modal window's),
// and the modal watch's timer ticks there.
#pragma once

#include <windows.h>

#include <functional>

namespace duskline::test::win32 {

HWND driver_window();

// Runs action from the message loop, once.
void post_action(std::function<void()> action);

// Runs after every posted action while set. Timers tick only when no posted
// message waits, so a flood of posted actions (EveryMessagePass) would keep
// the modal watch from looking; it looks here too.
extern std::function<void()> after_each_action;

} // namespace duskline::test::win32
