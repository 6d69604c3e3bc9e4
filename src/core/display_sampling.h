// Which picture pixel each pixel of the display shows: the one under its
// centre. A picture picture_extent pixels wide (or high) shown on
// display_extent pixels: pixel i shows ((2i + 1) * picture_extent) /
// (2 * display_extent), in integers. On a scaled screen the display's pixels
// are the screen's own (device) pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace duskline {

// Both extents positive, 0 <= i < display_extent. Displays are below 2^24
// pixels and pictures below 2^31, so the product stays below 2^56; the result
// lies in 0 .. picture_extent - 1.
inline int32_t nearest_source(int64_t i, int64_t picture_extent, int64_t display_extent) {
    return static_cast<int32_t>(((2 * i + 1) * picture_extent) / (2 * display_extent));
}

// The picture column of each of display_width display columns.
std::vector<int32_t> source_columns(int32_t picture_width, int32_t display_width);

} // namespace duskline
