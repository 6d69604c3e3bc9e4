// A top-level window whose size is its client area, with the program's own
// notion of a size change.
//
// set_client_width() and set_client_height() that really change the size apply
// the anchors and run on_resize synchronously, before they return; setting the
// size it already has does nothing. A change made by the user or the window
// system (dragging the border, maximising) does the same once per real change.
// A failure in on_resize raised by a setter ends the setter's caller too (see
// events.h).
//
// Anchors are measured from the designed client area: a control anchored at
// the bottom keeps its designed distance from the bottom edge, one anchored at
// the right its designed distance from the right edge.
#pragma once

#include <functional>
#include <string>

#include "appearance.h"
#include "control.h"
#include "layout.h"
#include "picture.h"

namespace duskline::platform {

enum class Anchor { left_top, left_bottom, right_bottom };

class Form : public Control {
  public:
    // Made hidden, at its designed client size, filled with background.
    Form(const std::string& title, int designed_client_width, int designed_client_height,
         Colour background);

    int client_width() const;
    int client_height() const;
    void set_client_width(int width);
    void set_client_height(int height);

    // Records the control's current (designed) place for the anchor rule.
    void anchor(Control& control, Anchor anchor);

    // Centres the window, frame included, on the primary screen the first time
    // it is shown: (screen - window) / 2 with the remainder dropped, raised to 0.
    void centre_when_first_shown();

    // The window's outer bounds on the screen, frame included.
    Rect frame_bounds() const;
    // Frames a second of the screen the window is on (60 when it cannot be told).
    double refresh_rate() const;

    // Closes the window as its close box does.
    void close();

    std::function<void()> on_resize;
    // The window closes (its close box, close()); it closes whatever this does.
    std::function<void()> on_close;

    // Pictures and files' addresses dragged from other programs onto the
    // window. While one is dragged over it, accepts_drop says whether it
    // would be taken now (the pointer shows it); a drop it accepts calls
    // on_drop, as an event of its own, with a reader of the dropped picture
    // that throws as read_clipboard_picture() does (clipboard.h) and may run
    // on any thread while on_drop lasts. A drop of
    // anything else (text, nothing pictorial) is refused without asking.
    std::function<bool()> accepts_drop;
    std::function<void(const std::function<Picture()>& read_dropped)> on_drop;

    // A key the window answers wherever its focus lies, also while a run lets
    // messages through: "Ctrl+V", "Ctrl+Return" (either Enter key), "Escape",
    // a letter or Return, with or without "Ctrl+". handler is dispatched as
    // an event of its own.
    void add_shortcut(const std::string& keys, std::function<void()> handler);
};

// The size of the primary screen.
Size primary_screen_size();

} // namespace duskline::platform
