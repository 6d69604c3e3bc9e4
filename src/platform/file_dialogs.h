// The desktop's own file dialogs, over the active window: which picture to
// open, and where to save one. Paths are UTF-8 on Windows, the file
// system's own bytes elsewhere.
#pragma once

#include <optional>
#include <string>

namespace duskline::platform {

// "open image": a picture file of a type the program reads, in the folder
// last opened from (at first the user's pictures folder). Nothing when the
// user cancelled.
std::optional<std::string> ask_which_picture_to_open();

// "save image": offers PNG and JPEG files; suggested is a file name, or a
// path whose folder the dialog opens in (else the folder last saved to, at
// first the user's pictures folder). The dialog asks before a file is
// overwritten. A name typed without a PNG or JPEG extension gets the
// extension of the type chosen. Nothing when the user cancelled.
std::optional<std::string> ask_where_to_save(const std::string& suggested);

} // namespace duskline::platform
