// A camera's orientation tag: cameras and phones store the rows as the
// sensor saw them and say in the JPEG's EXIF segment (tag 0x0112, 1 to 8)
// how a viewer must turn them. Front ends whose decoder does not apply the
// tag themselves read it and turn the picture here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture.h"

namespace duskline::platform {

// What the tag does to the picture: ignored, the stored rows as they are
// (pictures on the clipboard), or applied, the picture turned as a viewer
// shows it (files).
enum class OrientationTag { ignored, applied };

// The orientation (1 to 8) that a JPEG's EXIF segment states; 1 (as stored)
// for other data, a JPEG without the tag, or a damaged segment. Only the
// segments ahead of the image data are looked at, never outside data.
int jpeg_orientation(const uint8_t* data, size_t size);

// A JPEG's EXIF data: the TIFF structure in its APP1 "Exif" segment; null for
// other data and a JPEG without one.
ExifData jpeg_exif(const uint8_t* data, size_t size);

// The EXIF data of an encoded PNG (its eXIf chunk) or JPEG; null for other
// data and a picture without any.
ExifData embedded_exif(const uint8_t* data, size_t size);

// The EXIF data with its orientation tag, if it has one, saying 1 (as
// stored): for pixels that are already turned as the tag said.
std::vector<uint8_t> exif_upright(const std::vector<uint8_t>& tiff);

// The picture as a viewer shows it for an orientation: 2 mirrored left to
// right, 3 turned half round, 4 mirrored top to bottom, 5 mirrored along the
// diagonal from top left, 6 turned a quarter clockwise, 7 mirrored along the
// other diagonal, 8 turned a quarter anticlockwise (5 to 8 swap width and
// height). Any other value gives the picture as it is. Keeps the colour
// profile and EXIF data; throws std::bad_alloc when memory runs out.
Picture oriented(const Picture& picture, int orientation);

} // namespace duskline::platform
