#include "help_browser.h"

#include <utility>

#include "desktop_browser.h"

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
    return open_in_desktop_browser(url);
}

void set_browser_opener(std::function<bool(const std::string&)> opener) {
    browser_opener() = std::move(opener);
}

} // namespace duskline::platform
