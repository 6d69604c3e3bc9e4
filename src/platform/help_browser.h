// Hands an address to the user's web browser.
#pragma once

#include <functional>
#include <string>

namespace duskline::platform {

// Opens url in the user's browser; false when that could not be done.
bool open_in_browser(const std::string& url);

// Replaces the way addresses are opened (tests); an empty function restores
// the desktop's own.
void set_browser_opener(std::function<bool(const std::string&)> opener);

} // namespace duskline::platform
