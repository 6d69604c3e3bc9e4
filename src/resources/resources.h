// The resources built into the program, for any front end.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace duskline::resources {

// The sample photograph, 1350 x 825, as baseline JPEG data.
std::vector<uint8_t> sample_jpeg();

// The GO picture: 244 x 23, four identical 61 x 23 cells (up, disabled,
// pressed, held down), light green with a black "GO". Given 150 or 200, the
// same picture drawn for a screen scaled to that many percent (cells of
// 92 x 35 and 122 x 46); an empty picture for any other scale.
Picture go_button_cells(int scale_percent = 100);
inline constexpr int go_button_scales_percent[] = {100, 150, 200};

} // namespace duskline::resources
