// The wait cursor over the program's windows for as long as a WaitCursor
// lives: for work on the user-interface thread that can take a while.
#pragma once

namespace duskline::platform {

class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace duskline::platform
