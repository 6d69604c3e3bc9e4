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
    std::vector<uint8_t> bytes;
    const std::optional<size_t> size = encode_png(
        picture,
        [&](size_t bound) {
            bytes.resize(bound);
            return bytes.data();
        },
        options);
    EXPECT_TRUE(size.has_value());
    bytes.resize(size.value_or(0));
    return bytes;
}

} // namespace duskline
