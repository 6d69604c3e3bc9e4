// The desktop's own way of opening an address in the user's browser, which
// each front end provides; the program goes through open_in_browser().
#pragma once

#include <string>

namespace duskline::platform {

// False when the address could not be handed over.
bool open_in_desktop_browser(const std::string& url);

} // namespace duskline::platform
