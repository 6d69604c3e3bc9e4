// Decodes baseline or progressive JPEG data with libjpeg's default
// decompression settings, at full size, into a picture. Corrupt data throws a
// Failure with libjpeg's message; running out of memory throws std::bad_alloc.
#pragma once

#include <cstddef>

#include "picture.h"

namespace duskline::platform {

Picture decode_jpeg(const unsigned char* data, size_t size);

} // namespace duskline::platform
