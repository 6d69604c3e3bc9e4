// 16-bit RGB PNGs with a transparent colour.
//
// Such a PNG names one colour (its tRNS chunk) whose pixels are transparent.
// Qt's PNG reader gives it a picture of four 16-bit channels but never has
// libpng expand the transparent colour into a fourth channel, so libpng fills
// each row with three-channel pixels and the picture comes out scrambled.
// Seen with Qt 6.4.2; Qt's reader has done so since Qt 5.12 began reading
// 16-bit PNGs at 16 bits, and the reader of Qt 6.11 still does. So it is
// decoded here: Qt reads the PNG without that chunk, which it gets right,
// and each pixel of exactly the transparent colour (compared at 16 bits, as
// PNG defines it) becomes white; every other pixel is opaque, each channel
// rounded to 8 bits as in picture_decode.h.
#pragma once

#include <optional>

#include <QByteArray>
#include <QtGlobal>

#include "picture.h"

namespace duskline::platform {

// The Qt versions whose PNG reader scrambles these PNGs: 5.12 on, 6.11
// included. Where a release reads them right, picture_depth_test fails:
// bound this by that release, and Qt's own reader then takes these PNGs
// there (the workaround goes once no supported Qt needs it).
inline constexpr bool qt_scrambles_keyed_16_bit_png = QT_VERSION >= QT_VERSION_CHECK(5, 12, 0);

// The picture of a 16-bit RGB PNG with a transparent colour; nothing for any
// other data, or where Qt reads such PNGs right. Throws as decode_picture
// does when the PNG is one of these.
std::optional<Picture> decode_keyed_16_bit_png(const QByteArray& bytes);

} // namespace duskline::platform
