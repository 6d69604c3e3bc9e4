/*
 * Fakes pointer motion and left-button presses on the display opened at construction, flushing
 * after each so the server acts on it at once.
 */
#include "xtest_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestPointer::XTestPointer() : display_(XOpenDisplay(nullptr)) {}

XTestPointer::~XTestPointer() {
    // A display that failed to open is left alone, so a failed connection is never closed.
    if (display_ != nullptr)
        XCloseDisplay(static_cast<Display*>(display_));
}

void XTestPointer::move_to(int x, int y) {
    XTestFakeMotionEvent(static_cast<Display*>(display_), -1, x, y, CurrentTime);
    XFlush(static_cast<Display*>(display_));
}

void XTestPointer::left_button(bool down) {
    XTestFakeButtonEvent(static_cast<Display*>(display_), 1, down ? True : False, CurrentTime);
    XFlush(static_cast<Display*>(display_));
}
