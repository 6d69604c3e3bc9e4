/*
 * Builds the messages and the search for pasting a picture out of a list of file addresses.
 * how_it_came supplies the word that tells copied, dropped and named files apart in every message.
 * first_copied_picture asks the caller's attempt for each address in turn and returns the first
 * picture. Otherwise it throws one Failure built from the first problem met, plus a count of the
 * other addresses.
 */
#include "copied_pictures.h"

#include <utility>

#include "failure.h"
#include "picture_limits.h"

namespace duskline::platform {
namespace {

// The word the messages put before "file" and "address": a file named on the
// command line is just "the file".
std::string how_it_came(FileOrigin origin) {
    // The word carries its own trailing space, so "the " + word + "file" reads "the copied file"
    // or, for a named file, "the file".
    switch (origin) {
    case FileOrigin::copied:
        return "copied ";
    case FileOrigin::dropped:
        return "dropped ";
    case FileOrigin::named:
        // A named file falls out of the switch to the empty word.
        break;
    }
    return "";
}

} // namespace

// For example, not_a_picture for a dropped "/tmp/a.png" gives "error: the dropped file is not a
// picture (/tmp/a.png)".
std::string copied_file_message(CopiedFileProblem problem, const std::string& address,
                                FileOrigin origin) {
    const std::string named = " (" + address + ")";
    const std::string the = "error: the " + how_it_came(origin);
    switch (problem) {
    case CopiedFileProblem::elsewhere:
        return the + "address is not a file on this computer" + named +
               "; pictures elsewhere are not fetched";
    case CopiedFileProblem::unopenable:
        return the + "file could not be opened" + named;
    case CopiedFileProblem::not_a_picture:
        return the + "file is not a picture" + named;
    case CopiedFileProblem::unreadable_file:
        return the + "file could not be read" + named;
    case CopiedFileProblem::too_large_file:
        // max_picture_file_bytes >> 20 states the limit in whole MiB, rounded down.
        return the + "file is too large to hold a picture" + named +
               "; pictures are read from files of up to " +
               std::to_string(max_picture_file_bytes >> 20) + " MiB";
    case CopiedFileProblem::unreadable_picture:
        // unreadable_picture, and any value outside the listed cases, ends up at the message after
        // the switch.
        break;
    }
    return "error: the picture in the " + how_it_came(origin) + "file could not be read" + named;
}

void throw_copied_file_out_of_memory(const std::string& address, FileOrigin origin) {
    throw Failure("error: not enough memory to read the " + how_it_came(origin) + "file (" +
                  address + ")");
}

void throw_copied_picture_too_large(int64_t width, int64_t height, const std::string& address,
                                    FileOrigin origin) {
    // A file named at start is opened; a copied or dropped one is pasted.
    const std::string verb = origin == FileOrigin::named ? "open" : "paste";
    throw PictureTooLarge("error: the picture in the " + how_it_came(origin) + "file (" + address +
                              ") is too large to " + verb + " (" + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels); " + picture_limits_text(),
                          width, height);
}

Picture first_copied_picture(size_t count, const std::function<CopiedFileAttempt(size_t)>& attempt,
                             FileOrigin origin) {
    const std::string addresses = how_it_came(origin) + "address";
    // With addresses = "copied address", the "es" makes "error: the copied addresses name no
    // file".
    if (count == 0)
        throw Failure("error: the " + addresses + "es name no file");
    std::string first_problem;
    // Addresses are tried strictly in order, and the loop ends at the first picture, so later
    // files are never read. A throw from attempt ends the whole search.
    for (size_t i = 0; i < count; ++i) {
        CopiedFileAttempt outcome = attempt(i);
        if (outcome.picture)
            return std::move(*outcome.picture);
        // Only the first non-empty problem is kept; an attempt that returns an empty problem
        // leaves the slot for the next one.
        if (first_problem.empty())
            first_problem = std::move(outcome.problem);
    }
    // With a single address the message stands alone. With four addresses the suffix reads "nor is
    // any of the other 3 copied addresses".
    if (count == 2)
        first_problem += "; nor is the other " + addresses + " a readable picture on this computer";
    else if (count > 2)
        first_problem += "; nor is any of the other " + std::to_string(count - 1) + " " +
                         addresses + "es a readable picture on this computer";
    throw Failure(first_problem);
}

} // namespace duskline::platform
