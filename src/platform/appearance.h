// How the controls look: colours, fonts, and where a label's text sits.
#pragma once

#include <cstdint>
#include <string>

namespace duskline::platform {

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// A font by family name, character (em) height in pixels, and weight. A
// family the system lacks is replaced by a metric-compatible or the nearest
// face.
struct Font {
    std::string family;
    int pixels = 0;
    bool bold = false;
};

// Where a label's one line of text sits inside its rectangle.
enum class TextAlign { left_top, left_middle, left_bottom, right_bottom };

} // namespace duskline::platform
