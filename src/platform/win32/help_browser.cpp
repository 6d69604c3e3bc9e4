#include "desktop_browser.h"

#include <windows.h>

#include <shellapi.h>

#include "native.h"

namespace duskline::platform {

bool open_in_desktop_browser(const std::string& url) {
    // Only a web address: ShellExecute would open a file or start a program
    // as readily.
    if (url.rfind("https://", 0) != 0)
        return false;
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", win32::wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace duskline::platform
