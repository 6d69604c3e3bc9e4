// How event handlers run, and how their failures are reported.
//
// Every handler of the program's windows runs through dispatch(). A failure
// (any exception) that escapes a handler ends it; what happens next depends on
// who called the handler:
//   - the event loop, or a message pass of process_messages(): the failure is
//     reported at once in the error box (caption the application title, stop
//     icon, one OK button, text error_box_text(message)) and the program goes
//     on with the next event;
//   - the program itself, through call_directly() (setting a slider's position,
//     a window's client size, clicking a button from code): the failure is
//     kept, and call_directly() throws it again once the platform call has
//     returned, so it also ends the handler that made the call.
// Exceptions never unwind through the toolkit's own frames.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace duskline::platform {

// Runs one event handler at the layer's boundary. Never throws.
void dispatch(const std::function<void()>& handler) noexcept;

// Makes a platform call that may raise handlers synchronously (a setter, a
// programmatic click). A failure of such a nested handler is thrown again here,
// after the call returned.
void call_directly(const std::function<void()>& platform_call);

// Lets every pending event be handled once, then returns. Handlers that run in
// here report their own failures; the caller goes on.
void process_messages();

// process_messages() for work that stops to let events through very often (a
// run, after every row): where merely looking at the queue costs much (under
// Wine every look is a call to its server), a pass within 2 ms of the last
// one is left out. No one clicks or types faster than that.
void process_messages_while_working();

// For the front ends: runs a nested event loop (a message pass, a modal
// window), whose handlers the event loop raises, not the program.
void run_event_loop(const std::function<void()>& loop);

// The user-facing message of a failure: a Failure's own message, "Out of
// memory" for std::bad_alloc, what() of any other std::exception.
std::string failure_message(std::exception_ptr failure);

// Shows the modal error box for a failure (message_box.h). Never throws.
void report_failure(std::exception_ptr failure) noexcept;

} // namespace duskline::platform
