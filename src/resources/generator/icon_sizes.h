// The program's icon at the sizes desktops show it in (the hicolor theme's 16
// to 256 pixels), all from the one 32 x 32 picture of icon_picture.h.
//
// Each pixel of a size is the average of the part of the 32 x 32 picture it
// covers, weighted by the covered area and by opacity, so a transparent pixel
// lends no colour. At 32 and its multiples a pixel covers part of one icon
// pixel only: those sizes are the icon's own pixels, each repeated size / 32
// times each way, in its 16 colours. The smaller sizes and 48 blend
// neighbours, rounding each channel to nearest.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_files.h"

namespace duskline::generator {

// One pixel, its bytes in the order red, green, blue, opacity (0 transparent).
struct Rgba {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};
static_assert(sizeof(Rgba) == 4, "rows are handed on as plain bytes");

// A square picture, rows from the top, each row left to right.
struct RgbaPicture {
    int size = 0;
    std::vector<Rgba> pixels; // size * size
};

// size from 1 to 1024.
RgbaPicture icon_at_size(const IconPicture& icon, int size);

} // namespace duskline::generator
