// Encoded pictures (PNG, JPEG, BMP, ... whatever Qt reads) as plain 24-bit
// colour: palettes, greyscale and 16-bit channels become 8-bit red, green and
// blue, and transparency is flattened onto white. A 16-bit value v becomes
// round(v x 255 / 65535), that is (v + 128) / 257 in integers (v / 257 is
// never halfway); alpha too, before flattening. Flattening composites the
// pixel over white: each channel becomes round(c x a / 255) + 255 - a for
// colour c and alpha a (0 = transparent, 255 = opaque), so a fully
// transparent pixel becomes white and an opaque one keeps its colour.
//
// The picture keeps the ICC colour profile the PNG or JPEG carries (see
// embedded_colour_profile.h), and its EXIF data (png_exif.h, jpeg_exif); its
// pixels stay the stored values, unconverted.
//
// The common formats (8-bit RGB and RGBA, which is nearly every PNG and JPEG)
// are decoded straight into the picture's own buffer and converted there, so
// a large picture costs one picture-sized buffer and no copy.
//
// Pictures beyond the limits of picture_limits.h are refused.
#pragma once

#include <QByteArray>
#include <QImage>

#include "orientation.h"
#include "picture.h"
#include "picture_limits.h"

namespace duskline::platform {

// Decodes bytes in any image format Qt reads, told by the content. Throws a
// Failure when the data cannot be read or states a size beyond the limits
// (refused before decoding whenever the format states its size up front),
// and PictureOutOfMemory when memory runs out.
Picture decode_picture(const QByteArray& bytes,
                       OrientationTag orientation = OrientationTag::ignored);

// Conversions between pictures and Qt images. picture_from_image flattens
// transparency as above; image_from_picture gives Format_RGB32 (a null image
// for an empty picture) in the picture's colour space, when it has a profile
// that Qt understands. Both throw std::bad_alloc when memory runs out.
Picture picture_from_image(const QImage& image);
QImage image_from_picture(const Picture& picture);

} // namespace duskline::platform
