// A small modal window: a tool-window border with a title and a close box
// only, sized by its client area.
//
// show_modal() shows it where move() placed its frame and returns once end()
// is called or the window is closed; meanwhile the other windows take no
// input. Escape does nothing (a dialog has no cancel button): only the close
// box closes it without an answer. It keeps its keyboard focus between
// showings.
#pragma once

#include <string>

#include "appearance.h"
#include "control.h"

namespace duskline::platform {

class Dialog : public Control {
  public:
    // What show_modal() returns when the dialog was closed without end().
    static constexpr int closed = 0;

    // Made hidden, filled with background.
    Dialog(const std::string& title, Colour background);

    void set_client_size(int width, int height);

    // Shows the dialog modally; returns the answer given to end(), or closed.
    int show_modal();
    // Closes the dialog: show_modal() returns answer (not closed).
    void end(int answer);
};

} // namespace duskline::platform
