#include "layout.h"

#include <algorithm>

#include "checked_int.h"
#include "extended_real.h"

namespace duskline {

namespace {

struct Ratios {
    extended width;
    extended height;
};

// Sizing from the ratios: the larger one wins; any failure gives 100 %.
Size size_by_ratios(int32_t image_width, int32_t image_height, Ratios ratios) {
    const extended r = ratios.height >= ratios.width ? ratios.height : ratios.width;
    try {
        const int32_t width = to_int32(round_to_int64(ext_div(image_width, r)));
        const int32_t height = to_int32(round_to_int64(ext_div(image_height, r)));
        return {width, height};
    } catch (const Failure&) {
        return {image_width, image_height};
    }
}

} // namespace

Size client_size_for_screen(int32_t screen_width, int32_t screen_height) {
    if (screen_width > 1430 && screen_height > 1020)
        return {1410, 915};
    return {960, 640};
}

Size fit_display(int32_t image_width, int32_t image_height, int32_t client_width,
                 int32_t client_height) {
    Ratios ratios;
    try {
        ratios.width = ext_div(image_width, sub32(client_width, display_margin_width));
        ratios.height = ext_div(image_height, sub32(client_height, display_margin_height));
    } catch (const Failure&) {
        ratios = {extended(image_width), extended(image_height)};
    }
    return size_by_ratios(image_width, image_height, ratios);
}

Size fit_into_display(int32_t image_width, int32_t image_height, int32_t display_width,
                      int32_t display_height) {
    Ratios ratios;
    try {
        ratios.width = ext_div(image_width, display_width);
        ratios.height = ext_div(image_height, display_height);
    } catch (const Failure&) {
        ratios = {extended(image_width), extended(image_height)};
    }
    return size_by_ratios(image_width, image_height, ratios);
}

int32_t finish_slider_left(int32_t display_width, int32_t client_width) {
    return std::min(add32(display_width, 34), sub32(client_width, 26));
}

int32_t side_slider_height(int32_t display_height) {
    return add32(display_height, 29);
}

int32_t position_to_row(int32_t position, int32_t height, int32_t max) {
    return to_int32(round_to_int64(ext_div(mul32(position, height), max)));
}

int32_t line_top(int32_t position, int32_t max, int32_t display_height) {
    const int64_t row = round_to_int64(ext_div(mul32(position, display_height), max));
    return to_int32(add64(row, line_offset));
}

Point result_dialog_position(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {add32(sub32(left, 220), width / 2), add32(top, mul32(height, 3) / 4)};
}

} // namespace duskline
