// Picture files decoded without a toolkit, for the command-line program,
// giving the pixels the window's open gives (picture_decode.h states the
// conversions): JPEG by libjpeg, turned by its orientation tag; PNG by our
// own decoder where it takes the file and by libpng otherwise, never turned
// (the window turns no PNG either); BMP by the bitmap decoder. Each keeps
// its colour profile and EXIF data. Other formats are not read here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture.h"

namespace duskline::platform {

enum class PictureKind { jpeg, png, bmp, other };

// The format that the first bytes say.
PictureKind picture_kind(const uint8_t* data, size_t size);

// The picture in the bytes of a file of a kind other than other. Throws a
// Failure with unreadable_picture_message when they do not decode,
// PictureTooLarge beyond the limits and PictureOutOfMemory when memory runs
// out (picture_limits.h).
Picture decode_picture_bytes(const uint8_t* data, size_t size);

} // namespace duskline::platform
