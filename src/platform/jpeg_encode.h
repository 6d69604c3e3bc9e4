// Encodes a picture as a baseline JPEG file in memory: 8-bit YCbCr with the
// chroma halved each way (4:2:0), at the quality given (1 to 100), with the
// picture's colour profile, when it has one, in ICC_PROFILE markers, and the
// EXIF data given (a TIFF structure) in an APP1 "Exif" segment when it fits
// one (64 KiB). Running out of memory throws std::bad_alloc; an encoder
// failure a Failure.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace duskline::platform {

std::vector<uint8_t> encode_jpeg(const Picture& picture, int quality,
                                 const std::vector<uint8_t>& exif = {});

} // namespace duskline::platform
