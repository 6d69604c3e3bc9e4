// Pictures to and from the system clipboard.
//
// Reading takes any image format Qt can read and gives plain 24-bit colour:
// palettes, greyscale and 16-bit channels become 8-bit red, green and blue,
// and transparency is flattened onto white. Flattening composites the pixel
// over white: each channel becomes round(c x a / 255) + 255 - a for colour c
// and alpha a (0 = transparent, 255 = opaque), so a fully transparent pixel
// becomes white and an opaque one keeps its colour.
//
// The largest picture taken is 2^28 = 268,435,456 pixels (1 GiB a copy; the
// program keeps up to four) and 100,000 pixels on a side.
#pragma once

#include <cstdint>

#include <QImage>

#include "picture.h"

namespace duskline::platform {

inline constexpr int64_t max_clipboard_picture_pixels = int64_t(1) << 28;
inline constexpr int64_t max_clipboard_picture_side = 100'000;

// Whether the clipboard offers a picture in any image format Qt can read.
bool clipboard_has_picture();

// Reads the clipboard's picture. Transparency is flattened onto white; a
// palette picture arrives as plain colour. Throws a Failure with a clear
// message when the clipboard cannot be read, holds no picture any more, or
// holds one too large to take (refused before decoding when the data states
// its size). Running out of memory throws std::bad_alloc.
Picture read_clipboard_picture();

// Throws the Failure that refuses a clipboard picture of width x height
// pixels, unless it lies within the limits above.
void check_clipboard_picture_size(int64_t width, int64_t height);

// Empties the clipboard and puts the picture on it; throws a Failure unless
// the clipboard then really holds it.
void write_clipboard_picture(const Picture& picture);

// Conversions between pictures and Qt images. picture_from_image flattens
// transparency as above; image_from_picture gives Format_RGB32 (a null image
// for an empty picture). Both throw std::bad_alloc when memory runs out.
Picture picture_from_image(const QImage& image);
QImage image_from_picture(const Picture& picture);

} // namespace duskline::platform
