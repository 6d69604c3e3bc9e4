// One size of the icon as a PNG file with its transparency: 8 bits a
// channel, red, green, blue and opacity. The icon theme of an installed Linux
// program takes these files as they are, and Windows' icon file keeps its
// largest size as one. Written with zlib alone, so that the generator needs
// no toolkit on any build machine.
#pragma once

#include <cstdint>
#include <vector>

#include "icon_sizes.h"

namespace duskline::generator {

// Signature, IHDR, one IDAT with every row unfiltered, IEND. Empty when zlib
// cannot compress the rows (memory ran out).
std::vector<uint8_t> png_file(const RgbaPicture& picture);

// The same with 8-bit red, green and blue alone: the GO picture for scaled
// screens, which a Windows build carries compressed.
std::vector<uint8_t> png_file(const RgbPicture& picture);

} // namespace duskline::generator
