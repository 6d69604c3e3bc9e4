// The browser hand-off: the replaceable opener gets the address and its
// answer is returned.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "help_browser.h"

namespace duskline::platform {
namespace {

TEST(HelpBrowser, OpenerGetsTheAddressAndItsAnswerIsReturned) {
    std::vector<std::string> opened;
    for (const bool works : {true, false}) {
        set_browser_opener([&](const std::string& url) {
            opened.push_back(url);
            return works;
        });
        EXPECT_EQ(open_in_browser("https://example.org/companion/image_duskline.php"), works);
    }
    set_browser_opener({});
    EXPECT_EQ(opened,
              std::vector<std::string>(2, "https://example.org/companion/image_duskline.php"));
}

} // namespace
} // namespace duskline::platform
