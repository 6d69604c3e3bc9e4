/*
 * Works out the main window's geometry: client and display sizes, where the display and side
 * sliders stand, guide line tops and the result dialog's place. fit_display and fit_into_display
 * work out per-axis ratios and pass them to size_by_ratios. display_place centres through
 * centring_offset, against the minimum client from minimum_client_size. All integer steps go
 * through the checked helpers, and only the fitting functions catch Failure; elsewhere it reaches
 * the caller.
 */
#include "layout.h"

#include <algorithm>

#include "checked_int.h"
#include "extended_real.h"
#include "guide_rows.h"

namespace duskline {

namespace {

// Picture size over available size on each axis, as an extended value.
struct Ratios {
    extended width;
    extended height;
};

// Sizing from the ratios: the larger one wins; any failure gives 100 %.
Size size_by_ratios(int32_t image_width, int32_t image_height, Ratios ratios) {
    // Ties go to the height ratio. A 1000 x 600 picture in the designed 900 x 550 room has wr ≈
    // 1.111 and hr ≈ 1.091, so r = wr and the display is 900 x 540.
    const extended r = ratios.height >= ratios.width ? ratios.height : ratios.width;
    // Any Failure from the division or from the range-checked conversions falls back to the
    // picture's own size.
    try {
        const int32_t width = to_int32(round_to_int64(ext_div(image_width, r)));
        const int32_t height = to_int32(round_to_int64(ext_div(image_height, r)));
        return {width, height};
    } catch (const Failure&) {
        return {image_width, image_height};
    }
}

// How far the display moves along one axis to stand in the middle of its room.
int32_t centring_offset(int32_t display, int32_t client, int32_t minimum_client, int32_t margin) {
    // The room is bounded by the minimum client, so a wider window leaves the display where it is.
    // A 400-wide display with a minimum client of 960 gets a room of 900 and an offset of 250.
    const int32_t room = sub32(std::min(client, minimum_client), margin);
    // A display that fills or exceeds its room keeps its designed place and never moves left of
    // it.
    return display < room ? sub32(room, display) / 2 : 0;
}

} // namespace

Size minimum_client_size(const std::vector<BottomControl>& controls, Size designed_client) {
    // Starting from the margins keeps room for the side sliders even with no controls.
    Size minimum{display_margin_width, display_margin_height};
    for (const BottomControl& control : controls) {
        // Help at 910, 44 wide, needs 910 + 44 + 6 = 960.
        const int32_t width = control.follows_right_edge
                                  ? sub32(designed_client.width, control.left)
                                  : add32(add32(control.left, control.width), bottom_row_end_gap);
        minimum.width = std::max(minimum.width, width);
        // This is how far the control's top lies above the designed bottom edge.
        minimum.height = std::max(minimum.height, sub32(designed_client.height, control.top));
    }
    return minimum;
}

Size client_size_for_display(Size display, Size minimum_client) {
    return {std::max(add32(display.width, display_margin_width), minimum_client.width),
            std::max(add32(display.height, display_margin_height), minimum_client.height)};
}

Point display_place(Size display, Size client, Size minimum_client) {
    return {
        add32(display_left_margin, centring_offset(display.width, client.width,
                                                   minimum_client.width, display_margin_width)),
        add32(display_top_margin, centring_offset(display.height, client.height,
                                                  minimum_client.height, display_margin_height))};
}

Size client_size_for_screen(int32_t screen_width, int32_t screen_height) {
    if (screen_width > 1430 && screen_height > 1020)
        return {1410, 915};
    return {960, 640};
}

Size fit_display(int32_t image_width, int32_t image_height, int32_t client_width,
                 int32_t client_height) {
    Ratios ratios;
    try {
        // A zero divisor's Failure makes the ratios the picture's own sizes. A 1000 x 600 picture
        // then gets r = 1000 and a 1 x 1 display.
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
        // No margins are subtracted here, because the divisor is the display itself; a smaller
        // picture gets ratios below 1 and grows.
        ratios.width = ext_div(image_width, display_width);
        ratios.height = ext_div(image_height, display_height);
    } catch (const Failure&) {
        ratios = {extended(image_width), extended(image_height)};
    }
    return size_by_ratios(image_width, image_height, ratios);
}

int32_t finish_slider_left(int32_t display_width, int32_t client_width, int32_t display_left) {
    // A 900-wide display at left 30 in a 960 client gives min(934, 934) = 934, so the slider sits
    // flush with the right edge.
    return std::min(add32(add32(display_left, display_width), 4), sub32(client_width, 26));
}

Point start_slider_place(Point display) {
    return {sub32(display.left, display_left_margin), sub32(display.top, display_top_margin)};
}

int32_t side_slider_height(int32_t display_height) {
    return add32(display_height, 29);
}

int32_t side_sliders_overlap(Size display, Point place, Size client,
                             const std::vector<BottomControl>& controls, Size designed_client) {
    const Point start = start_slider_place(place);
    const int32_t sliders_bottom = add32(start.top, side_slider_height(display.height));
    const int32_t slider_lefts[] = {start.left,
                                    finish_slider_left(display.width, client.width, place.left)};
    const int32_t designed_display_bottom =
        add32(sub32(designed_client.height, display_margin_height), display_top_margin);
    int32_t overlap = 0;
    for (const BottomControl& control : controls) {
        // The designed display ends at 640 - 90 + 15 = 565, and controls above that row lie over
        // the display, not in the row below it.
        if (control.top < designed_display_bottom)
            continue;
        // This keeps the control's designed distance from the bottom edge, and also from the right
        // edge when it follows that edge.
        const int32_t top = sub32(client.height, sub32(designed_client.height, control.top));
        const int32_t left = control.follows_right_edge
                                 ? sub32(client.width, sub32(designed_client.width, control.left))
                                 : control.left;
        // The spans are half-open. A negative reach cannot lower the overlap below 0.
        for (const int32_t slider_left : slider_lefts)
            if (slider_left < add32(left, control.width) &&
                left < add32(slider_left, side_slider_width))
                overlap = std::max(overlap, sub32(sliders_bottom, top));
    }
    return overlap;
}

int32_t position_to_row(int32_t position, int32_t height, int32_t max) {
    // Position 128 of 255 on height 540 gives 69120 / 255 ≈ 271.06, which rounds to 271.
    return to_int32(round_to_int64(ext_div(mul32(position, height), max)));
}

// Position 128 of 255 on a 540-high display at top 15 gives row 271, so the line top is 271 + 13 =
// 284.
int32_t line_top(int32_t position, int32_t max, int32_t display_height, int32_t display_top) {
    const int64_t row = guide_display_row(position, max, display_height);
    // The display's own move from its designed top moves the line with it.
    return to_int32(add64(add64(row, line_offset), int64_t(display_top) - display_top_margin));
}

Point result_dialog_position(int32_t left, int32_t top, int32_t width, int32_t height) {
    // The product is checked before the division. Bounds at (100, 50), 960 x 640, give (360, 530).
    return {add32(sub32(left, 220), width / 2), add32(top, mul32(height, 3) / 4)};
}

} // namespace duskline
