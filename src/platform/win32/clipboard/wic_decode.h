// Pictures in the formats that Windows' own imaging component (WIC) decodes
// and the program does not decode itself: GIF, TIFF, icons, HEIC and
// whatever codecs the system has. The first frame, as 8-bit RGB;
// transparency is composited over white (pixel_layout.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture.h"

namespace duskline::platform::win32 {

// Decodes encoded bytes, told by their content. Throws a Failure with
// unreadable_picture_message when no decoder takes them or they do not
// decode, PictureTooLarge for a size beyond the limits (before the pixels
// are decoded) and PictureOutOfMemory when memory runs out.
Picture decode_with_wic(const uint8_t* data, size_t size);

// Whether a decoder of the system's takes the file at this path, told by
// what it reads of it (without decoding the pixels where it can).
bool wic_reads_file(const std::wstring& path);

} // namespace duskline::platform::win32
