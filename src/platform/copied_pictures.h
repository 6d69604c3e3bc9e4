// Paste of files copied in a file manager, whatever the front end: the first
// address that is a file on this computer holding a readable picture gives
// the picture; when none does, the message names the first address and why
// it gives none, and counts the others. Addresses elsewhere are never fetched.
// Files dropped on the window and the file named when the program starts
// are read the same way; the messages say which it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "picture.h"

namespace duskline::platform {

// Why one address gives no picture.
enum class CopiedFileProblem {
    elsewhere,          // not a file on this computer
    unopenable,         // no such file, a folder, or no right to read it
    not_a_picture,      // its first bytes are no picture format's
    unreadable_file,    // reading it failed part-way
    too_large_file,     // larger than any allowed picture needs (max_picture_file_bytes)
    unreadable_picture, // a picture format, but it does not decode
};

// How the file came: copied in a file manager, dropped on the window, or
// named when the program started.
enum class FileOrigin { copied, dropped, named };

// What paste says of that address (shown as the user knows it).
std::string copied_file_message(CopiedFileProblem problem, const std::string& address,
                                FileOrigin origin = FileOrigin::copied);

// A file too large for the memory there is: refused at once, as a picture
// too large is.
[[noreturn]] void throw_copied_file_out_of_memory(const std::string& address,
                                                  FileOrigin origin = FileOrigin::copied);

// A picture found in a file but beyond the size limits: refused, and the
// paste ends there, as for a picture on the clipboard; the message names the
// file and the size the decoder found.
[[noreturn]] void throw_copied_picture_too_large(int64_t width, int64_t height,
                                                 const std::string& address,
                                                 FileOrigin origin = FileOrigin::copied);

// One address's outcome: its picture, or why there is none.
struct CopiedFileAttempt {
    std::optional<Picture> picture;
    std::string problem;
};

// The picture of the first of count addresses that gives one, trying them in
// order (attempt(i) for the i-th; its own throws go through: a picture too
// large or out of memory ends the paste). Throws a Failure with the first
// address's problem when none gives one.
Picture first_copied_picture(size_t count, const std::function<CopiedFileAttempt(size_t)>& attempt,
                             FileOrigin origin = FileOrigin::copied);

} // namespace duskline::platform
