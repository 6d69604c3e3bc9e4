// The Win32 front end has no JPEG decoder: the only JPEG data it is given is
// the built-in sample's, which the build decoded with libjpeg already
// (src/resources/sample_picture.h), so it shows the same pixels as the
// Linux program.
#include "jpeg_decode.h"

#include "failure.h"
#include "sample_picture.h"

namespace duskline::platform {

Picture decode_jpeg(const unsigned char* data, size_t size) {
    if (resources::is_sample_jpeg(data, size))
        return resources::sample_picture();
    throw Failure("error: this program decodes no JPEG data but its built-in sample");
}

} // namespace duskline::platform
