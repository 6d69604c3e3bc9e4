#include "wait_cursor.h"

#include "native.h"

namespace duskline::platform {

namespace {

int wait_cursors = 0;

} // namespace

namespace win32 {

bool waiting() {
    return wait_cursors > 0;
}

} // namespace win32

// The hourglass at once, and at every WM_SETCURSOR over the program's windows
// while it lasts (win32::ContainerNative).
WaitCursor::WaitCursor() {
    ++wait_cursors;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

WaitCursor::~WaitCursor() {
    if (--wait_cursors > 0)
        return;
    // The cursor of whatever lies under the mouse again.
    POINT p;
    GetCursorPos(&p);
    SetCursorPos(p.x, p.y);
}

} // namespace duskline::platform
