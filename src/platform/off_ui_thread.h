// Work that may take seconds (a large picture file read and decoded) done on
// a thread of its own, while the user-interface thread goes on handling the
// window's events: it repaints, moves, and takes the clicks and keys its
// handlers then refuse as they see fit.
#pragma once

#include <exception>
#include <functional>
#include <thread>

namespace duskline::platform {

// Runs work on a new thread and meanwhile lets the events through, as a
// message pass of process_messages() does (events.h), at least once; returns
// once work has ended, and throws again here whatever work threw. The thread
// is always joined before this returns, also when the program is asked to
// end meanwhile, so that work may use what its caller owns. work must not
// touch the windows.
void run_off_ui_thread(const std::function<void()>& work);

// For the front ends: starts the thread that runs work at the program's
// 64-bit x87 precision, keeps in failure what work throws, and then calls
// ended, on that thread. Without the means for a thread it does all that
// here, before it returns (slower to answer, but done), and returns no thread.
std::thread start_off_ui_thread(const std::function<void()>& work, std::exception_ptr& failure,
                                const std::function<void()>& ended);

} // namespace duskline::platform
