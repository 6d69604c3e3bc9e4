// Drives the program's windows as a user would, whichever front end they are
// built on: clicks and keys, the system clipboard, and the message passes in
// between. Each front end has its own implementation (qt/, win32/), so that
// one test source runs on both. Everything here runs on the user-interface
// thread, as the windows do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control.h"
#include "controls.h"
#include "form.h"
#include "slider.h"

namespace duskline::test {

// Makes the application ready for a new window, with the program's title
// ("duskline") as every message box's caption; each test calls it first.
void set_up_application();

// Shows nothing new: waits until the window is on screen and painted.
// Returns false if it is not within a few seconds.
bool wait_until_shown(const platform::Form& window);

// Makes the window the active one, the way a click on its frame does, and
// waits until it is.
void activate(const platform::Form& window);

// Handles the pending messages, and those that come within milliseconds.
void let_messages_through(int milliseconds = 0);

// The window's caption; a push button's text.
std::string window_title(const platform::Form& window);
std::string caption(const platform::PushButton& button);

bool has_focus(const platform::Control& control);

// A click with the left mouse button in the middle of the control, returning
// once the click has been handled (and whatever it started has ended). A
// control in a window that takes no input (a modal window shows) gets none.
void click(const platform::Control& control);

// The left button pressed at (x, from_y) of the control, the pointer moved
// to (x, to_y) in steps of one pixel with the button held, and released
// there; in the control's own coordinates. Returns once all has been handled.
void drag_vertically(const platform::Control& control, int x, int from_y, int to_y);

enum class Key {
    tab,
    home,
    end,
    left,
    right,
    up,
    page_up,
    page_down,
    escape,
    space,
    enter,
    c,
    o,
    s,
    v
};
// A key pressed and released on the control, which has the focus; returns
// once both have been handled.
void press_key(const platform::Control& control, Key key);
// A key pressed and released where the keyboard's input goes now: the
// focused control of the active window (a modal window's while one shows),
// or the active window itself when no control of it has the focus; with
// Ctrl held when asked. Returns once handled, and whatever it started (a
// run, a modal window) has ended.
void press_key_where_focused(Key key, bool with_ctrl = false);

// A right click in the middle of the control, which opens its menu; returns
// once the menu has closed (the modal watch dismisses it).
void open_context_menu(const platform::Control& control);

// What the control shows on screen now, row by row, as 0xRRGGBB.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const {
        return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
    }
};
Shot shot_of(const platform::Control& control);

// Puts the slider's thumb at position without a word to anyone: no handler
// runs. For states the program's own handlers never let arise.
void place_thumb_silently(platform::Slider& slider, int position);

// Files dragged from a file manager and dropped on the middle of the window,
// delivered as the system delivers such a drop (Qt: a drag entering with the
// files' addresses, then the drop; Win32: WM_DROPFILES with the shell's
// block of paths). Returns once the window has handled it.
void drop_files(const platform::Form& window, const std::vector<std::string>& paths);

// Runs action once, from the next message pass (the program's own, or the
// event loop's).
void at_next_message_pass(std::function<void()> action);

// Runs action in every message pass while this lives.
class EveryMessagePass {
  public:
    explicit EveryMessagePass(std::function<void()> action);
    ~EveryMessagePass();
    EveryMessagePass(const EveryMessagePass&) = delete;
    EveryMessagePass& operator=(const EveryMessagePass&) = delete;
    void stop();

    class Native;

  private:
    std::unique_ptr<Native> native_;
};

// Tells on_value each value the program gives the progress bar, while this lives.
class ProgressWatch {
  public:
    ProgressWatch(platform::ProgressBar& bar, std::function<void(int)> on_value);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    class Native;

  private:
    std::unique_ptr<Native> native_;
};

// Whether the program shows its hourglass (the wait cursor) over everything.
bool wait_cursor_shown();

// The system clipboard, as another program uses it.

// A width x height picture, as another program puts one: pixel (x, y) is
// red x * 7, green y * 3, blue x + y, each modulo 256.
void put_picture_on_clipboard(int width, int height);
// Bytes offered as a PNG file, and nothing else.
void offer_png_on_clipboard(const std::vector<uint8_t>& png);
void put_text_on_clipboard(const std::string& text);
// The clipboard's text; empty if it holds none.
std::string clipboard_text();
void clear_clipboard();

} // namespace duskline::test
