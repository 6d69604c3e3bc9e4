// The resources built into the program, for any front end.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace duskline::resources {

// The sample photograph, 1350 x 825, as baseline JPEG data.
std::vector<uint8_t> sample_jpeg();

// The GO picture: 244 x 23, four identical 61 x 23 cells (up, disabled,
// pressed, held down), light green with a black "GO".
Picture go_button_cells();

} // namespace duskline::resources
