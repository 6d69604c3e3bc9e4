// Device-independent bitmaps, as Windows' clipboard holds them (CF_DIB and
// CF_DIBV5: an info header, channel masks, colours, then the rows) and as BMP
// files hold them (a file header first, which says where the rows start).
//
// Decoded here: 24 and 32 bits a pixel, BI_RGB or BI_BITFIELDS (also
// BI_ALPHABITFIELDS) with 8-bit channel masks, rows bottom-up or top-down,
// under any info header from the 40-byte one on. A 32-bit pixel's fourth byte
// is ignored unless bit fields name it alpha: then the pixel is composited
// over white, as other pictures with transparency are (pixel_layout.h).
//
// Other kinds (fewer bits, run-length or embedded compression, masks of other
// widths) are left to another decoder. A bitmap that contradicts itself or
// ends before its last row is refused whole: never read outside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "picture.h"

namespace duskline::platform {

// The picture of a bitmap without its file header (CF_DIB, CF_DIBV5), or
// nullopt when it is of a kind not decoded here. Throws a Failure with
// unreadable_picture_message when it is broken, PictureTooLarge beyond the
// limits and PictureOutOfMemory when memory runs out (picture_limits.h).
std::optional<Picture> decode_dib(const uint8_t* data, size_t size);

// The same for a BMP file ("BM", then the bitmap); nullopt also for data that
// is no BMP file.
std::optional<Picture> decode_bmp_file(const uint8_t* data, size_t size);

} // namespace duskline::platform
