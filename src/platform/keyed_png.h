// 16-bit RGB PNGs with a transparent colour.
//
// Such a PNG names one colour (its tRNS chunk) whose pixels are transparent.
// Qt 6.4 reads it as though its rows had four channels, and gives a scrambled
// picture. So it is decoded here: Qt reads the PNG without that chunk, which
// it gets right, and each pixel of exactly the transparent colour (compared
// at 16 bits, as PNG defines it) becomes white; every other pixel is opaque,
// each channel rounded to 8 bits as in picture_decode.h.
#pragma once

#include <optional>

#include <QByteArray>

#include "picture.h"

namespace duskline::platform {

// The picture of a 16-bit RGB PNG with a transparent colour; nothing for any
// other data. Throws as decode_picture does when the PNG is one of these.
std::optional<Picture> decode_keyed_16_bit_png(const QByteArray& bytes);

} // namespace duskline::platform
