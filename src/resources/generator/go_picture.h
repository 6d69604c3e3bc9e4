// The picture on the GO button: 244 x 23 pixels, four identical 61 x 23
// cells side by side (the button's up, disabled, pressed and held-down faces).
//
// Each cell is light green (193, 255, 206) with the capital letters GO in
// black, bold, their edges smoothed from green to black by how much of the
// pixel the strokes cover. The letters fill columns 17 to 46 and rows 4 to 19
// of the cell, counted from its top-left corner. The cell's bottom-left pixel
// is white (255, 255, 255), the colour the button makes transparent; no other
// pixel is white, since the green's red is 193 and ink only darkens it.
#pragma once

#include "picture_files.h"

namespace duskline::generator {

inline constexpr int go_cell_width = 61;
inline constexpr int go_cell_height = 23;
inline constexpr int go_cell_count = 4;

RgbPicture draw_go_picture();

} // namespace duskline::generator
