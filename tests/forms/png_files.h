// Small PNG files made byte by byte with zlib, for offering on the clipboard
// as another program would, whichever front end the test runs on.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace duskline::test {

using Rgb = std::array<uint8_t, 3>;

// width x height pixels of one colour, 8-bit RGB.
std::vector<uint8_t> one_colour_png(uint32_t width, uint32_t height, Rgb colour);

// A PNG whose header states width x height pixels of 8-bit RGB but whose
// rows hold no pixels: what a picture too large to take looks like to a
// decoder that refuses it from its header, however large it says it is.
std::vector<uint8_t> png_stating_size(uint32_t width, uint32_t height);

// width x height pixels, 8-bit indices into a palette of the colours given;
// every pixel is the last one.
std::vector<uint8_t> palette_png(uint32_t width, uint32_t height, const std::vector<Rgb>& palette);

} // namespace duskline::test
