// A PNG's EXIF data: the TIFF structure in its eXIf chunk, as phones,
// editors and our own save write it.
//
// The chunk holds the TIFF structure itself (no "Exif\0\0" in front, as in
// JPEG), and it comes before the pixel data, so only the chunks ahead of the
// first IDAT are looked at. It is taken only when its CRC holds and it begins
// with a TIFF header ("MM\0*" or "II*\0" and the first directory's offset):
// a damaged chunk is dropped, never the picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture.h"

namespace duskline {

// The EXIF data of an encoded PNG; null for other data, a PNG without an
// eXIf chunk ahead of its pixels, and a damaged one.
ExifData png_exif(const uint8_t* data, size_t size);

} // namespace duskline
