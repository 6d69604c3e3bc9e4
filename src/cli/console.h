// What the command needs of the system it runs on: its arguments as UTF-8,
// Ctrl+C turned into a request to stop between rows, and whether its status
// line can be rewritten in place on a terminal.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace duskline::cli {

// The arguments after the program's name, in UTF-8 (on Windows, from the
// wide command line, which holds every name; elsewhere as given). Also
// makes the console show UTF-8 text where it must be told so.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Ctrl+C (and SIGTERM, or closing the console on Windows) set stop instead of
// ending the process, so that no result is left half-written.
void stop_on_interrupt(std::atomic<bool>& stop);

// Whether stderr is a terminal that takes the status line's rewriting
// (carriage return and erase to the end of the line).
bool errors_on_terminal();

} // namespace duskline::cli
