// Places and sizes on screen, in pixels, as the platform interface speaks
// them: a control's rectangle in its parent's client area.
#pragma once

namespace duskline::platform {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace duskline::platform
