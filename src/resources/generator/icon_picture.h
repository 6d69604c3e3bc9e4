// The program's icon: a 32 x 32 landscape photograph at sunset in the 16
// standard colours, a white guide line across the grass, and below it the
// ground darkening row by row to black: what the program does to a picture.
// The four corners are cut round by the transparency mask.
#pragma once

#include "picture_files.h"

namespace duskline::generator {

IconPicture draw_program_icon();

} // namespace duskline::generator
