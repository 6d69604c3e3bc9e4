// The Win32 front end: a control's object is a native window (HWND) with an
// object of ours that answers its messages. The program's own kinds of
// window (forms, dialogs, panels, labels, the picture button and display)
// are window classes of ours; the plain controls are the system's, subclassed
// so that their messages reach their object too. Tests that drive the front
// end reach the window here.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "appearance.h"
#include "control.h"
#include "geometry.h"
#include "screen_scale.h"
#include "utf8_text.h"

namespace duskline::platform {

class Control::Native {
  public:
    Native() = default;
    // Destroys the window unless it went already with its parent.
    virtual ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // A message to this window. Returns true when it is answered (with result);
    // otherwise the window's class answers it.
    virtual bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    // A notification this control sent its parent (WM_COMMAND, WM_HSCROLL,
    // WM_VSCROLL), handed back to the control's own object.
    virtual void notification(UINT message, WPARAM wparam, LPARAM lparam);
    // Its window went to a screen of another scale and has been placed and
    // sized for it: what the control draws at a size of its own (its font)
    // follows. By default the font a system control was given.
    virtual void scale_changed(win32::ScreenScale from, win32::ScreenScale to);

    HWND hwnd = nullptr;
    // The hourglass over this window alone (Control::set_wait_cursor).
    bool wait_cursor = false;
};

namespace win32 {

inline HWND hwnd(const Control& control) {
    return control.native().hwnd;
}

// The object of one of our windows; null for any other window.
Control::Native* native_of(HWND window);

// A window that holds controls (form, dialog, panel): it fills itself with
// its colour, on which its labels, check boxes and sliders are drawn too, and
// hands its controls' notifications back to them.
class ContainerNative : public Control::Native {
  public:
    explicit ContainerNative(Colour colour);
    ~ContainerNative() override;
    bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

    COLORREF colour;
    HBRUSH brush;
};

// A key a top-level window answers wherever its focus lies (Form::add_shortcut).
struct Shortcut {
    UINT key; // a virtual-key code
    bool ctrl;
    std::function<void()> handler;
};

// The top-level windows (form and dialog): they also keep the Tab key's round
// and their shortcuts, and lay their controls out again when they go to a
// screen of another scale (WM_DPICHANGED).
class TopLevelNative : public ContainerNative {
  public:
    using ContainerNative::ContainerNative;
    bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
    std::vector<HWND> tab_order;
    std::vector<Shortcut> shortcuts;
    UINT dpi = 0; // the scale its controls are laid out for (0 until made)
    // The control of this window that last took the focus. Windows gives
    // the focus to the bare window whenever it is activated again (after a
    // dialog, a message box, a menu, another program): it goes on to this
    // control instead, as the user left it.
    HWND last_focus = nullptr;
    bool give_focus_back();
};

// The focus frame every control shows while it has the focus: a solid white
// line around a solid black one just inside area, so that one of the two
// stands out at least 3:1 from any colour behind it.
void draw_focus_frame(HDC dc, RECT area);

// The window classes of ours (registered once, by the first window made).
inline constexpr const wchar_t* container_class = L"DusklineContainer";
inline constexpr const wchar_t* plain_class = L"DusklinePlain";

// Makes a window of class window_class, as a child of parent when parent is
// not null, and ties native to it: our own classes answer through native,
// system classes are subclassed to do so. The child is placed above the
// controls made before it. A child's bounds are the interface's pixels,
// scaled for its parent's screen; a top-level window's are the screen's own.
HWND create_window(Control::Native& native, const wchar_t* window_class, const wchar_t* text,
                   DWORD style, DWORD ex_style, HWND parent, const Rect& bounds);

// A parent's colour, for children drawn on it (its system colour if it is none of ours).
COLORREF parent_colour(HWND child);
HBRUSH parent_brush(HWND child);

// A font made once for each family, size and weight, kept for the program's
// life; its size scaled for the screen window is on.
HFONT font_handle(const Font& font, HWND window);
// The same font as one of font_handle's made for the scale from, for the
// scale to (font itself when it is none of those).
HFONT rescaled_font(HFONT font, ScreenScale from, ScreenScale to);

COLORREF colorref(Colour colour);

// The application title, every message box's caption.
const std::wstring& application_title();

// Handles the keys the program's windows answer themselves before a message
// goes to its window (Tab and Shift+Tab through the tab order, Enter and
// Return on a push button), then delivers it.
void deliver(MSG& message);

// The global wait cursor (WaitCursor) is on.
bool waiting();

} // namespace win32
} // namespace duskline::platform
