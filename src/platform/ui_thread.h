// Work handed to the user-interface thread from any other thread.
#pragma once

#include <functional>

namespace duskline::platform {

// Runs a task on the user-interface thread, as an event of its own (through
// dispatch()), once the event loop, a modal window's loop or a message pass
// gets to it; returns at once. Tasks posted from one thread run in order.
using UiThreadPoster = std::function<void(std::function<void()> task)>;

// A poster, made on the user-interface thread; the poster itself may be
// called from any thread, as long as the application lives.
UiThreadPoster ui_thread_poster();

} // namespace duskline::platform
