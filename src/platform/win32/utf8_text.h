// UTF-8 and UTF-16, as the platform interface and Windows speak them: the
// program keeps text and paths in UTF-8 and widens them at each Windows call.
#pragma once

#include <string>

namespace duskline::platform::win32 {

std::wstring wide(const std::string& text);
std::string narrow(const std::wstring& text);

} // namespace duskline::platform::win32
