// The live preview's frame: the display's own pixels (the picture as the
// display shows it, at the screen's resolution) as the next run would leave
// them, for the lines where they are drawn and the strengths set now.
//
// Device pixel (x, y) of the frame is
//   darken_pixel(shown(x, y), y - start_row, finish_row - start_row,
//                darken_amount, colour_factor)            for y >= start_row
//   shown(x, y)                                          above it,
// where shown(x, y) is the picture pixel the display shows there
// (display_sampling.h) and the rows are device rows (guide_rows.h). Computed
// through the row kernel, bit for bit that.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace duskline {

// What a frame shows: its size in device pixels, the device rows of the two
// lines and the two strengths as a run derives them.
struct PreviewSetting {
    int32_t width = 0;
    int32_t height = 0;
    int32_t start_row = 0;
    int32_t finish_row = 0;
    long double darken_amount = 0;
    long double colour_factor = 0;
};

// Device pixels, row after row, in the picture's pixel layout. Plain memory
// of its own, so that a frame made on a worker thread never touches the
// window's picture storage.
struct PreviewFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    uint32_t* row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
    const uint32_t* row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
    // Makes the frame width x height, keeping its memory where it is large
    // enough; the pixels are left as they were.
    void reshape(int32_t new_width, int32_t new_height);
};

// Writes frame row y (0 <= y < setting.height) for picture, which is not
// empty; columns maps each of setting.width device columns to its picture
// column (source_columns). The caller holds 64-bit x87 precision.
void render_preview_row(const Picture& picture, const std::vector<int32_t>& columns,
                        const PreviewSetting& setting, PreviewFrame& frame, int32_t y);

} // namespace duskline
