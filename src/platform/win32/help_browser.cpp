#include "help_browser.h"

#include <utility>

#include <windows.h>

#include <shellapi.h>

#include "native.h"

namespace duskline::platform {
namespace {

// Empty: the desktop's own way (the user's registered browser).
std::function<bool(const std::string&)>& browser_opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

} // namespace

bool open_in_browser(const std::string& url) {
    if (browser_opener())
        return browser_opener()(url);
    // Only a web address: ShellExecute would open a file or start a program
    // as readily.
    if (url.rfind("https://", 0) != 0)
        return false;
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", win32::wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void set_browser_opener(std::function<bool(const std::string&)> opener) {
    browser_opener() = std::move(opener);
}

} // namespace duskline::platform
