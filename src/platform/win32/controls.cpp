/*
 * Implements five platform controls on Win32: label, push button, panel, check box and progress
 * bar. Each constructor builds a Native object and creates the window with that native as its
 * message handler. It then passes ownership to the control with attach, and later accessors cast
 * native() back to the concrete native type. The label paints its own single line and handles its
 * own clicks, and the push button reports BN_CLICKED through notification. The check box keeps its
 * state only in the Windows button, while the progress bar keeps value and maximum in its native
 * and copies them to the common control.
 */
#include "controls.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "events.h"
#include "native.h"
#include "themed_button.h"

namespace duskline::platform {

namespace {

// A label draws its one line itself: Windows' static control cannot place
// text at the bottom of its rectangle.
class LabelNative : public Control::Native {
  public:
    // Text is converted to UTF-16 and the colour to a COLORREF once, here, so a paint does no
    // conversion.
    LabelNative(Label& label, const std::string& text, HFONT font, Colour text_colour,
                TextAlign align)
        : label(label), text(win32::wide(text)), font(font), colour(win32::colorref(text_colour)),
          align(align) {}

    bool message(UINT message, WPARAM, LPARAM lparam, LRESULT& result) override {
        // HTTRANSPARENT sends the hit test on to the window beneath, so a label without on_click
        // never gets mouse messages, including the button-down below.
        if (message == WM_NCHITTEST && !label.on_click) { // clicks go to what lies beneath
            result = HTTRANSPARENT;
            return true;
        }
        if (message == WM_LBUTTONDOWN) {
            // Capture makes the button-up arrive here even when the pointer has left the label, so
            // held is always cleared.
            SetCapture(hwnd);
            held = true;
            result = 0;
            return true;
        }
        if (message == WM_LBUTTONUP && held) {
            held = false;
            ReleaseCapture();
            RECT area;
            GetClientRect(hwnd, &area);
            // Client coordinates are signed 16-bit values, and the short casts keep positions left
            // of or above the label negative under capture. For example, 0xFFF6 becomes -10, which
            // PtInRect then rejects.
            const POINT at{short(LOWORD(lparam)), short(HIWORD(lparam))};
            // Releasing outside the label cancels the click, so dragging off the label is a way to
            // back out.
            if (PtInRect(&area, at))
                dispatch(label.on_click);
            result = 0;
            return true;
        }
        // Capture taken away by anything else cancels the press, and the message still goes on to
        // default handling.
        if (message == WM_CAPTURECHANGED)
            held = false;
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT area;
        GetClientRect(hwnd, &area);
        // The label has no background of its own: the whole client area takes the parent's brush
        // before the text is drawn.
        FillRect(dc, &area, win32::parent_brush(hwnd));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colour);
        SelectObject(dc, font);
        // DT_VCENTER and DT_BOTTOM only work together with DT_SINGLELINE. DT_NOPREFIX keeps '&'
        // literal, and DT_NOCLIP lets text that is too long spill past the rectangle.
        DrawTextW(dc, text.c_str(), int(text.size()), &area,
                  DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | placement());
        EndPaint(hwnd, &paint);
        result = 0;
        return true;
    }

    void scale_changed(win32::ScreenScale from, win32::ScreenScale to) override {
        // The stored handle is replaced, so the next paint draws at the new scale.
        font = win32::rescaled_font(font, from, to);
    }

    UINT placement() const {
        switch (align) {
        case TextAlign::left_top:
            return DT_LEFT | DT_TOP;
        case TextAlign::left_middle:
            return DT_LEFT | DT_VCENTER;
        case TextAlign::left_bottom:
            return DT_LEFT | DT_BOTTOM;
        case TextAlign::right_bottom:
            return DT_RIGHT | DT_BOTTOM;
        }
        // Reached only for a value outside the four enumerators.
        return DT_LEFT | DT_TOP;
    }

    Label& label;
    std::wstring text;
    HFONT font;
    COLORREF colour;
    TextAlign align;
    bool held = false;
};

class PushButtonNative : public Control::Native {
  public:
    explicit PushButtonNative(PushButton& button) : button(button) {}
    bool message(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        // Only WM_PAINT is handled, and only when the themed painting succeeds. Otherwise the
        // button control paints itself.
        if (message != WM_PAINT || !win32::paint_themed_button(hwnd))
            return false;
        result = 0;
        return true;
    }
    void notification(UINT message, WPARAM wparam, LPARAM) override {
        if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED)
            dispatch(button.on_click);
    }
    PushButton& button;
};

class PanelNative : public win32::ContainerNative {
  public:
    using ContainerNative::ContainerNative;
    bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        if (message == WM_NCHITTEST) { // never the focus, nothing to click
            result = HTTRANSPARENT;
            return true;
        }
        return ContainerNative::message(message, wparam, lparam, result);
    }
};

class ProgressBarNative : public Control::Native {
  public:
    // A negative maximum becomes 0, which filled_width treats as an empty bar.
    explicit ProgressBarNative(int maximum) : maximum(std::max(maximum, 0)) {}

    // Inside the 1-pixel edge: width * value / maximum, in 64 bits so that no
    // range overflows.
    int filled_width(int of_value) const {
        RECT area;
        GetClientRect(hwnd, &area);
        // This guards the division below. A zero maximum fills nothing.
        if (maximum <= 0)
            return 0;
        // For example, a width of 200 with value 30 of 1000 gives 200 * 30 / 1000 = 6. In 32 bits,
        // 2000 * 2000000000 would overflow.
        return int(int64_t(std::max<LONG>(area.right, 0)) * of_value / maximum);
    }

    int value = 0;
    int maximum;
};

} // namespace

Label::Label(Control& parent, Rect bounds, const std::string& text, const Font& font,
             Colour text_colour, TextAlign align) {
    // The native keeps a reference to this Label, and the font handle is resolved against the
    // parent window.
    auto native = std::make_unique<LabelNative>(
        *this, text, win32::font_handle(font, win32::hwnd(parent)), text_colour, align);
    win32::create_window(*native, win32::plain_class, nullptr, WS_VISIBLE, 0, win32::hwnd(parent),
                         bounds);
    // The window already refers to the native, and from here the control owns it.
    attach(std::move(native));
}

std::string Label::text() const {
    // This cast holds because the constructor attached a LabelNative.
    return win32::narrow(static_cast<const LabelNative&>(native()).text);
}

void Label::set_text(const std::string& text) {
    auto& label = static_cast<LabelNative&>(native());
    label.text = win32::wide(text);
    // No erase is requested because the paint fills the whole area itself.
    InvalidateRect(label.hwnd, nullptr, FALSE);
}

PushButton::PushButton(Control& parent, Rect bounds, const std::string& text, const Font& font) {
    auto native = std::make_unique<PushButtonNative>(*this);
    HWND button = win32::create_window(*native, WC_BUTTONW, win32::wide(text).c_str(),
                                       WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                                       win32::hwnd(parent), bounds);
    // FALSE asks for no redraw now; the font shows from the next paint.
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(win32::font_handle(font, button)),
                 FALSE);
    attach(std::move(native));
}

void PushButton::click_from_program() {
    // As a click: whether or not the button shows, on_click runs here.
    call_directly([&] { dispatch(on_click); });
}

Panel::Panel(Control& parent, Rect bounds, Colour colour) {
    auto native = std::make_unique<PanelNative>(colour);
    // WS_EX_CONTROLPARENT lets Tab navigation reach the panel's children, and WS_CLIPCHILDREN
    // keeps the panel's painting off them.
    win32::create_window(*native, win32::container_class, nullptr, WS_VISIBLE | WS_CLIPCHILDREN,
                         WS_EX_CONTROLPARENT, win32::hwnd(parent), bounds);
    attach(std::move(native));
}

// A panel is transparent to the pointer already (PanelNative): the window
// beneath gets its messages.
void Panel::let_pointer_through() {}

CheckBox::CheckBox(Control& parent, Rect bounds, bool checked, const Font& font) {
    // A plain native is enough because the check box needs no message handling of its own.
    auto native = std::make_unique<Control::Native>();
    // BS_AUTOCHECKBOX toggles the check on each click by itself, so no click handler is needed.
    HWND box = win32::create_window(*native, WC_BUTTONW, nullptr,
                                    WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
                                    win32::hwnd(parent), bounds);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(win32::font_handle(font, box)), FALSE);
    SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    attach(std::move(native));
}

bool CheckBox::checked() const {
    return SendMessageW(win32::hwnd(*this), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::set_checked(bool checked) {
    SendMessageW(win32::hwnd(*this), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

ProgressBar::ProgressBar(Control& parent, Rect bounds, int maximum) {
    auto native = std::make_unique<ProgressBarNative>(maximum);
    HWND bar = win32::create_window(*native, PROGRESS_CLASSW, nullptr, WS_VISIBLE | PBS_SMOOTH,
                                    WS_EX_STATICEDGE, win32::hwnd(parent), bounds);
    // This reads the maximum that the constructor already clamped, and it must happen before
    // attach moves native away.
    SendMessageW(bar, PBM_SETRANGE32, 0, native->maximum);
    attach(std::move(native));
}

int ProgressBar::value() const {
    return static_cast<const ProgressBarNative&>(native()).value;
}

int ProgressBar::maximum() const {
    return static_cast<const ProgressBarNative&>(native()).maximum;
}

void ProgressBar::set_value(int value) {
    auto& bar = static_cast<ProgressBarNative&>(native());
    // With maximum 100, a value of 150 becomes 100 and a value of -5 becomes 0.
    value = std::clamp(value, 0, bar.maximum);
    if (value == bar.value)
        return;
    // Both widths are measured before bar.value changes. For example, with width 100 and maximum
    // 1000, going from 500 to 505 gives 50 both times, so no immediate paint is forced.
    const bool looks_different = bar.filled_width(value) != bar.filled_width(bar.value);
    bar.value = value;
    SendMessageW(bar.hwnd, PBM_SETPOS, WPARAM(value), 0);
    if (looks_different)
        UpdateWindow(bar.hwnd);
}

void ProgressBar::set_maximum(int maximum) {
    auto& bar = static_cast<ProgressBarNative&>(native());
    // The stored value is cut to the new range so that it always lies within 0 .. maximum, as in
    // set_value.
    bar.maximum = std::max(maximum, 0);
    bar.value = std::min(bar.value, bar.maximum);
    SendMessageW(bar.hwnd, PBM_SETRANGE32, 0, bar.maximum);
    SendMessageW(bar.hwnd, PBM_SETPOS, WPARAM(bar.value), 0);
    // Unlike set_value, this paints at once every time.
    UpdateWindow(bar.hwnd);
}

} // namespace duskline::platform
