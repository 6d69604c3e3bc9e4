// The two message boxes. Both are modal, centred (frame included) on the
// primary screen and sized to their text, with the application title as
// caption and one "OK" button that is both the default and the Esc button.
// A carriage return in a text starts a new line (two leave an empty line).
#pragma once

#include <string>

namespace duskline::platform {

// The plain message box, for the program's own messages: no icon.
void ShowMessage(const std::string& text);

// The error box of a failure (events.h): a stop icon.
void show_error_box(const std::string& text);

} // namespace duskline::platform
