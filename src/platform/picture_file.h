// A picture file named when the program starts ("Open with" in a file
// manager, or the command line).
#pragma once

#include <string>
#include <vector>

#include "picture.h"
#include "picture_limits.h"

namespace duskline::platform {

// The program's arguments after its own name, as the system gives them: on
// Windows the wide command line in UTF-8 (the narrow one loses names outside
// the code page), elsewhere the bytes as they came.
std::vector<std::string> program_arguments(int argc, char** argv);

// Reads the picture in the file at path (an argument as program_arguments()
// gives it; never an option or an address) as paste reads a copied file: the
// same decoders and size limits, turned by the camera's orientation tag, with
// its colour profile. Throws a Failure naming the file when it cannot be
// opened or read, is larger than any allowed picture needs or holds no
// readable picture, a PictureTooLarge naming it beyond the limits and
// PictureOutOfMemory when memory runs out. May be called on any thread.
Picture read_picture_file(const std::string& path);

} // namespace duskline::platform
