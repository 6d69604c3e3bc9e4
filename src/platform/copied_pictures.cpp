#include "copied_pictures.h"

#include <utility>

#include "failure.h"

namespace duskline::platform {

std::string copied_file_message(CopiedFileProblem problem, const std::string& address) {
    const std::string named = " (" + address + ")";
    switch (problem) {
    case CopiedFileProblem::elsewhere:
        return "error: the copied address is not a file on this computer" + named +
               "; pictures elsewhere are not fetched";
    case CopiedFileProblem::unopenable:
        return "error: the copied file could not be opened" + named;
    case CopiedFileProblem::not_a_picture:
        return "error: the copied file is not a picture" + named;
    case CopiedFileProblem::unreadable_file:
        return "error: the copied file could not be read" + named;
    case CopiedFileProblem::unreadable_picture:
        break;
    }
    return "error: the picture in the copied file could not be read" + named;
}

void throw_copied_file_out_of_memory(const std::string& address) {
    throw Failure("error: not enough memory to read the copied file (" + address + ")");
}

Picture first_copied_picture(size_t count,
                             const std::function<CopiedFileAttempt(size_t)>& attempt) {
    if (count == 0)
        throw Failure("error: the copied addresses name no file");
    std::string first_problem;
    for (size_t i = 0; i < count; ++i) {
        CopiedFileAttempt outcome = attempt(i);
        if (outcome.picture)
            return std::move(*outcome.picture);
        if (first_problem.empty())
            first_problem = std::move(outcome.problem);
    }
    if (count == 2)
        first_problem += "; nor is the other copied address a readable picture on this computer";
    else if (count > 2)
        first_problem += "; nor is any of the other " + std::to_string(count - 1) +
                         " copied addresses a readable picture on this computer";
    throw Failure(first_problem);
}

} // namespace duskline::platform
