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

// A cell's size at a scale: the designed one times the scale, rounded.
int go_cell_width_at(int scale_percent);
int go_cell_height_at(int scale_percent);

// The picture as designed (100), or drawn afresh at a larger scale from the
// same letter shapes: 150 gives 368 x 35 (cells of 92 x 35), 200 gives
// 488 x 46. Its bottom-left pixel is white at every scale.
RgbPicture draw_go_picture(int scale_percent = 100);

} // namespace duskline::generator
