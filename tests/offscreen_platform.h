// Every test that makes an application object runs on Qt's offscreen
// platform, whatever the environment says: no window reaches a developer's
// screen, the screen has the same size on every machine, and the clipboard is
// the test's own. Called first thing in main, before the application exists.
#pragma once

#include <cstdlib>

namespace duskline::test {

inline void use_offscreen_platform() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace duskline::test
