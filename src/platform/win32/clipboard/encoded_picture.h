// Encoded pictures as the Win32 front end decodes them, told by their
// content: PNG by the program's own decoder, BMP by its own bitmap reader and
// JPEG by libjpeg-turbo, as on Linux (the PNG and BMP they do not take, and
// every other format, go to WIC). The picture
// keeps the colour profile a PNG or JPEG carries and a JPEG's EXIF data; its
// orientation tag is applied when asked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orientation.h"
#include "picture.h"

namespace duskline::platform::win32 {

// Throws a Failure with unreadable_picture_message when the data does not
// decode, PictureTooLarge for a size beyond the limits (before decoding) and
// PictureOutOfMemory when memory runs out.
Picture decode_encoded_picture(const uint8_t* data, size_t size, OrientationTag orientation);

// Whether the data begins as a format the program decodes itself (PNG, BMP)
// or as a JPEG.
bool has_known_signature(const uint8_t* data, size_t size);

} // namespace duskline::platform::win32
