// A slider (track bar) that raises on_change the way the program expects:
//   - for every scroll notification from the user: each step of a thumb drag,
//     a click on the channel, every arrow, page, Home or End key, and the end
//     of such an action, even when the position did not change;
//   - synchronously, inside set_position(), when the program sets a position
//     other than the current one; setting the same position raises nothing.
// Creating the slider at its designed position raises nothing.
#pragma once

#include <functional>
#include <string>

#include "control.h"

namespace duskline::platform {

// A vertical slider has 0 at the top and max at the bottom, and Down and
// PageDown move it towards max; a horizontal one has 0 at the left.
enum class Orientation { horizontal, vertical };
// The side the thumb points to, where the tick marks go: top for a
// horizontal slider, left or right for a vertical one (towards what it sets).
enum class TickSide { top, left, right };

class Slider : public Control {
  public:
    // Positions 0 .. max in steps of 1 (a page is 1 too); ticks: a tick mark
    // at every step on the tick side, or none. The thumb is 24 pixels long
    // and, where the desktop's sliders point, points to the tick side.
    Slider(Control& parent, Rect bounds, Orientation orientation, int max, int position,
           TickSide side, bool ticks);

    int position() const;
    int max() const;
    // Clamped to 0..max(); a failure of the raised handler is thrown again here.
    void set_position(int position);
    // How far PageUp and PageDown move the thumb (1 as made).
    void set_page_step(int positions);

    std::function<void()> on_change;
    // What a screen reader reports as the slider's value for a position, when
    // it is not the position itself: a number as text ("+10", "372").
    std::function<std::string(int position)> spoken_value;
};

} // namespace duskline::platform
