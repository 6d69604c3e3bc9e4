// What every control and window of the program has: a rectangle, whether it
// shows, the keyboard focus and its cursor.
//
// The platform interface is one set of classes (this header, form.h,
// dialog.h, controls.h, slider.h, picture_button.h, display_image.h) that
// each front end implements for its toolkit; the build links exactly one
// (src/platform/qt/ today). The classes speak in plain values: ints, UTF-8
// strings, the core's Picture, Rect, and handlers as std::function, which
// the controls raise through dispatch() (events.h) on the user-interface
// thread.
//
// A control is made inside its parent (a window or a panel), at its
// designed rectangle, shown; controls made later lie above those made
// earlier. The window's object must outlive the objects of its controls.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "geometry.h"

namespace duskline::platform {

class Control {
  public:
    // The front end's own object behind the control (a widget, a native
    // window). Only the front end, and tests that drive it, look inside.
    class Native;

    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // In the parent's client area; for a window, its client area on the
    // screen.
    Rect bounds() const;
    int left() const { return bounds().left; }
    int top() const { return bounds().top; }
    int width() const { return bounds().width; }
    int height() const { return bounds().height; }
    // Moves the control; a window by its outer frame.
    void move(int left, int top);
    void resize(int width, int height);

    void show();
    void hide();
    // Shown, and so is everything it lies in.
    bool visible() const;

    void set_focus();
    // What a screen reader says of the control: its name ("white line"),
    // and a description where the name is not all (a picture's size).
    void set_accessible_name(const std::string& name);
    void set_accessible_description(const std::string& description);
    // The hourglass over this control alone (the rest of the screen keeps
    // its cursor), or the normal cursor again.
    void set_wait_cursor(bool waiting);

    Native& native() const { return *native_; }

  protected:
    Control();
    // Each front end's constructors hand over the object they made.
    void attach(std::unique_ptr<Native> native);

  private:
    std::unique_ptr<Native> native_;
};

// A window's title as a screen reader should say it: without the spaces
// that pad it on screen, and with single spaces between its words.
std::string spoken_title(const std::string& title);

// The Tab key's round through a window's controls, in this order; hidden
// controls and those that take no focus are skipped.
void set_tab_order(std::initializer_list<Control*> controls);

} // namespace duskline::platform
