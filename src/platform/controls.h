// The plain controls of the program's windows, configured the classic way:
// fixed-size one-line labels, push buttons with click handlers, flat coloured
// panels, a two-state check box, a smooth progress bar.
#pragma once

#include <functional>
#include <string>

#include "appearance.h"
#include "control.h"

namespace duskline::platform {

// A fixed-size, one-line label, filled with its parent's colour.
class Label : public Control {
  public:
    Label(Control& parent, Rect bounds, const std::string& text, const Font& font,
          Colour text_colour, TextAlign align);
    std::string text() const;
    void set_text(const std::string& text);
    // A click on the label: the caption of a control beside it passes the
    // click on, as the control's own caption would.
    std::function<void()> on_click;
};

// A push button raising on_click for mouse clicks, for Space, Enter and
// Return while it has the focus, and for click_from_program().
class PushButton : public Control {
  public:
    PushButton(Control& parent, Rect bounds, const std::string& text, const Font& font);
    // Clicks the button from code; a failure of on_click is thrown again here.
    void click_from_program();
    std::function<void()> on_click;
};

// A plain filled rectangle without bevel or border that can hold controls;
// never takes the focus.
class Panel : public Control {
  public:
    Panel(Control& parent, Rect bounds, Colour colour);
    // The pointer passes through to what lies beneath (a guide line over the
    // picture, which is dragged by the picture's own events).
    void let_pointer_through();
};

// A two-state check box without caption.
class CheckBox : public Control {
  public:
    CheckBox(Control& parent, Rect bounds, bool checked, const Font& font);
    bool checked() const;
    void set_checked(bool checked);
};

// A horizontal progress bar drawn as one continuous bar inside a thin sunken
// edge; never takes the focus. It redraws at once when a new value changes
// what it shows (its fill is inside width * value / maximum pixels), so that
// thousands of values set in a loop cost a redraw per pixel of fill at most.
class ProgressBar : public Control {
  public:
    ProgressBar(Control& parent, Rect bounds, int maximum);
    int value() const;
    int maximum() const;
    // Held within 0 .. maximum.
    void set_value(int value);
    void set_maximum(int maximum);
};

} // namespace duskline::platform
