// COM on this thread for as long as a ComScope lives (when the thread had it
// already, in whichever model, it stays as it was): Windows' imaging
// component (WIC) needs it.
#pragma once

#include <objbase.h>

namespace duskline::platform::win32 {

class ComScope {
  public:
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (initialised_)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

} // namespace duskline::platform::win32
