/*
 * Builds the preview frame row by row: source_columns maps each device column to its picture
 * column once, then render_preview_row copies the nearest picture pixels of one row through that
 * map and darkens the row from start_row on with darken_row.
 */
#include "preview_frame.h"

#include "display_sampling.h"
#include "row_kernel.h"

namespace duskline {

std::vector<int32_t> source_columns(int32_t picture_width, int32_t display_width) {
    // A negative display_width gives an empty map instead of a huge size.
    std::vector<int32_t> columns(size_t(display_width > 0 ? display_width : 0));
    for (int32_t x = 0; x < display_width; ++x)
        columns[size_t(x)] = nearest_source(x, picture_width, display_width);
    return columns;
}

void PreviewFrame::reshape(int32_t new_width, int32_t new_height) {
    width = new_width;
    height = new_height;
    pixels.resize(size_t(new_width) * size_t(new_height));
}

void render_preview_row(const Picture& picture, const std::vector<int32_t>& columns,
                        const PreviewSetting& setting, PreviewFrame& frame, int32_t y) {
    const uint32_t* source = picture.row(nearest_source(y, picture.height(), setting.height));
    uint32_t* target = frame.row(y);
    const int32_t* column = columns.data();
    for (int32_t x = 0; x < setting.width; ++x)
        target[x] = source[column[x]];
    // Rows above start_row keep the shown pixels unchanged; from start_row on, the offset into the
    // ramp counts from zero.
    if (y >= setting.start_row)
        darken_row(target, setting.width, y - setting.start_row,
                   setting.finish_row - setting.start_row, setting.darken_amount,
                   setting.colour_factor);
}

} // namespace duskline
