// The program's own PNG of a picture, as the bytes of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "picture.h"
#include "png_encode.h"

namespace duskline {

inline std::vector<uint8_t> encoded_png(const Picture& picture, const PngOptions& options = {}) {
    std::vector<uint8_t> bytes = png_file_bytes(picture, options);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

} // namespace duskline
