// The Win32 front end's sample photograph: the build has no JPEG decoder for
// Windows, so the build machine's libjpeg decodes the sample into the
// program's resources, the same pixels as the Linux program shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture.h"

namespace duskline::resources {

// Whether data is the sample photograph's JPEG data (sample_jpeg()).
bool is_sample_jpeg(const uint8_t* data, size_t size);

// The sample photograph, decoded. Throws a Failure if the resource is damaged.
Picture sample_picture();

} // namespace duskline::resources
