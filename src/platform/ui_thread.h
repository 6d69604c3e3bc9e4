// Work handed to the user-interface thread from any other thread.
#pragma once

#include <functional>

namespace duskline::platform {

// Runs task on the user-interface thread, as an event of its own (through
// dispatch()), once the event loop or a message pass gets to it. Safe from
// any thread; returns at once. Tasks posted from one thread run in order.
void post_to_ui_thread(std::function<void()> task);

} // namespace duskline::platform
