// A button whose face shows a picture and no caption: a raised 2-pixel frame,
// drawn sunken while the mouse holds it pressed, with the picture moved one
// pixel right and down. The picture is made of four cells side by side (up,
// disabled, pressed, held down); the colour of a cell's bottom-left pixel is
// transparent. The cell is placed centred horizontally inside the frame and
// against the top of the inner face. It takes the keyboard focus from Tab,
// and Space, Enter and Return press it while it has it.
#pragma once

#include <functional>

#include "control.h"
#include "picture.h"

namespace duskline::platform {

class PictureButton : public Control {
  public:
    PictureButton(Control& parent, Rect bounds, const Picture& cells);
    std::function<void()> on_click;
};

} // namespace duskline::platform
