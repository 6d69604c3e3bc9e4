// A button whose face shows a picture and no caption: a raised 2-pixel frame,
// drawn sunken while the mouse holds it pressed, with the picture moved one
// pixel right and down. The picture is made of four cells side by side (up,
// disabled, pressed, held down); the colour of a cell's bottom-left pixel is
// transparent. The cell is placed centred horizontally inside the frame and
// against the top of the inner face. It takes the keyboard focus from Tab,
// and Space, Enter and Return press it while it has it.
//
// On a screen the desktop scales, the button shows the picture drawn for that
// scale when it has one (or for the nearest larger one), at the screen's own
// resolution, in the place the unscaled picture takes.
#pragma once

#include <functional>
#include <vector>

#include "control.h"
#include "picture.h"

namespace duskline::platform {

// The button's picture drawn for a screen scale (1.5 for 150 %).
struct ScaledCells {
    double scale;
    Picture cells;
};

class PictureButton : public Control {
  public:
    // The picture drawn for an unscaled screen.
    PictureButton(Control& parent, Rect bounds, const Picture& cells);
    // The picture drawn for several scales, the first for an unscaled screen.
    PictureButton(Control& parent, Rect bounds, std::vector<ScaledCells> cells);
    std::function<void()> on_click;
};

} // namespace duskline::platform
