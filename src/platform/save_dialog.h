// Where to save a picture: the desktop's own file dialog, titled "save
// image", over the active window, offering PNG and JPEG files, in the folder
// last saved to (at first the user's pictures folder), with suggested_name
// filled in. The dialog asks before a file is overwritten. A name typed
// without a PNG or JPEG extension gets the extension of the type chosen.
#pragma once

#include <optional>
#include <string>

namespace duskline::platform {

// The path chosen (UTF-8 on Windows, the file system's bytes elsewhere), or
// nothing when the user cancelled.
std::optional<std::string> ask_where_to_save(const std::string& suggested_name);

} // namespace duskline::platform
