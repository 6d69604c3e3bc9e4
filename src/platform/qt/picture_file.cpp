#include "picture_file.h"

#include <QFile>

#include "copied_files.h"
#include "failure.h"

namespace duskline::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

Picture read_picture_file(const std::string& path) {
    // File names are bytes in the system's encoding, which QFile knows.
    CopiedFileAttempt outcome = picture_in_file(QFile::decodeName(path.c_str()), FileOrigin::named);
    if (!outcome.picture)
        throw Failure(outcome.problem);
    return std::move(*outcome.picture);
}

} // namespace duskline::platform
