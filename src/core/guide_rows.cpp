/*
 * Maps between a side slider's position, its display row and that row's device rows. The position
 * mapping reuses position_to_row with the display height, and the reverse mapping swaps max and
 * height in the same call.
 */
#include "guide_rows.h"

#include <algorithm>

#include "layout.h"

namespace duskline {

int32_t guide_display_row(int32_t position, int32_t max, int32_t display_height) {
    return position_to_row(position, display_height, max);
}

int32_t guide_device_row(int32_t display_row, int32_t display_height, int32_t device_height) {
    // In 64 bits: rows and heights are below 2^31, so the product is exact.
    const int64_t scaled = int64_t(display_row) * device_height;
    // This rounds up for rows of zero or more. At 150 %, with a display 500 high and a device 750
    // high, row 3 gives (2250 + 499) / 500 = 5.
    const int64_t row = (scaled + display_height - 1) / display_height;
    return int32_t(std::clamp<int64_t>(row, 0, device_height));
}

int32_t position_at_display_row(int32_t display_row, int32_t max, int32_t display_height) {
    if (display_height <= 0)
        return 0;
    const int32_t row = std::clamp(display_row, 0, display_height);
    return std::clamp(position_to_row(row, max, display_height), 0, max);
}

} // namespace duskline
