// The pointer moved and pressed through the X server's XTEST extension, as a
// user's mouse would: the events come to the program from the server. Kept
// apart from Qt's headers, which Xlib's macros would break.
#pragma once

class XTestPointer {
  public:
    // Connects to $DISPLAY; ok() says whether that worked.
    XTestPointer();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool ok() const { return display_ != nullptr; }
    // To (x, y) of the screen, in its own pixels.
    void move_to(int x, int y);
    // The left button pressed (down) or released.
    void left_button(bool down);

  private:
    void* display_;
};
