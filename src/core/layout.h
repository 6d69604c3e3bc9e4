// The main window's layout arithmetic, free of any toolkit so that it is
// tested without a window. All integers are 32-bit signed; every addition,
// subtraction and multiplication is checked (IntegerOverflow), every rounded
// real stored in an integer is range-checked (RangeCheckError), and every
// real is an 80-bit extended value rounded to nearest, ties to even.
#pragma once

#include <cstdint>
#include <vector>

namespace duskline {

struct Size {
    int32_t width;
    int32_t height;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    int32_t left;
    int32_t top;
    friend bool operator==(const Point&, const Point&) = default;
};

// The display keeps 30 pixels to its left and right and 15 above it and 75
// below it inside the client area: client size less these margins is the room
// the display may take.
inline constexpr int32_t display_margin_width = 60;
inline constexpr int32_t display_margin_height = 90;
// Where the display stands as designed: the left side slider (26 wide) and a
// 4-pixel gap to its left, 15 pixels above it.
inline constexpr int32_t display_left_margin = 30;
inline constexpr int32_t display_top_margin = 15;
// Both side sliders are this wide.
inline constexpr int32_t side_slider_width = 26;

// The designed row below the display ends this far short of the client's
// right edge (help, the last button, ends at 910 + 44 = 954 of 960).
inline constexpr int32_t bottom_row_end_gap = 6;

// A guide line's top edge lies this far below the display row its slider maps
// to (the display starts 15 down; the 2-pixel line covers the two client rows
// just above the row).
inline constexpr int32_t line_offset = 13;

// A control kept at the client area's bottom edge, at its designed place in
// the designed client area.
struct BottomControl {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    // Keeps its distance from the right edge too, rather than its left edge.
    bool follows_right_edge;
};

// The smallest client area that holds every control kept at the bottom edge,
// and the side sliders around a display of no size at all:
//   width   the rightmost right edge of the controls that keep their left
//           edge, plus bottom_row_end_gap; a control that follows the right
//           edge takes its width plus its distance from that edge
//   height  the farthest any of them reaches above the bottom edge
// and never less than the display margins, which hold the side sliders.
Size minimum_client_size(const std::vector<BottomControl>& controls, Size designed_client);

// The client size that shows a display of this size: the display plus its
// margins, but never smaller than the controls need.
Size client_size_for_display(Size display, Size minimum_client);

// Where the display's top-left corner goes. It stands at (30, 15) as
// designed; where it is narrower or lower than the room the smallest window
// has for it (minimum_client less the margins), it moves to the middle of that
// room, so a narrow picture in the narrowest window stands centred between
// the controls. A client smaller than the minimum offers only its own room.
// The window grows to the right and down from there: a wider client leaves
// the display where it is.
Point display_place(Size display, Size client, Size minimum_client);

// The client size for a primary screen of width x height: 1410 x 915 (the
// sample at full scale plus the margins) when width > 1430 and height > 1020,
// else the designed 960 x 640.
Size client_size_for_screen(int32_t screen_width, int32_t screen_height);

// The display size for a picture of image_width x image_height in a client
// area of client_width x client_height: the largest size with the picture's
// proportions inside the client area less the margins.
//   ratios  wr = image_width / (client_width - 60), hr = image_height / (client_height - 90)
//           (on any failure, a zero divisor included: wr = image_width, hr = image_height)
//   choice  r = hr if hr >= wr else wr (so a negative ratio loses to a positive one)
//   size    round(image_width / r) x round(image_height / r)
//           (on any failure: image_width x image_height, that is 100 %)
Size fit_display(int32_t image_width, int32_t image_height, int32_t client_width,
                 int32_t client_height);

// The same choice and sizing for a newly pasted picture against the display's
// current size (ratios image_width / display_width and image_height /
// display_height, with the same fallbacks): the largest size with the new
// picture's proportions inside the previous display; a smaller picture grows.
Size fit_into_display(int32_t image_width, int32_t image_height, int32_t display_width,
                      int32_t display_height);

// The rows by which the side sliders beside a display of this size, placed
// at place in a client area of this size, reach down into the controls of
// the row below the display that lie under them: 0 when they stand clear.
// Beside the designed display they stand at the window's edges, clear of the
// row; beside a narrower one, centred, they may stand above its captions.
// The controls are those kept at the bottom edge, at their designed places in
// designed_client; those that lie over the designed display (the progress
// panel) are not of the row.
int32_t side_sliders_overlap(Size display, Point place, Size client,
                             const std::vector<BottomControl>& controls, Size designed_client);

// The right-hand slider's left edge: 4 pixels right of the display, but never
// out of the window: min(display_left + display_width + 4, client_width - 26),
// which for the designed display left of 30 is min(display_width + 34, ...).
int32_t finish_slider_left(int32_t display_width, int32_t client_width,
                           int32_t display_left = display_left_margin);

// The left-hand slider's top-left corner: it ends 4 pixels left of the display
// and starts 15 pixels above it, as does the right-hand one; (0, 0) for the
// display as designed.
Point start_slider_place(Point display);

// Both side sliders are 29 pixels taller than the display.
int32_t side_slider_height(int32_t display_height);

// The display row a side slider's position maps to:
// round(position * height / max), the product checked, the quotient extended.
// With height the picture's height this is the run's row of the line.
int32_t position_to_row(int32_t position, int32_t height, int32_t max);

// A guide line's top edge in client coordinates:
// guide_display_row(position, max, display_height) (guide_rows.h) + display_top - 2, which for
// the designed display top of 15 is the row + 13.
int32_t line_top(int32_t position, int32_t max, int32_t display_height,
                 int32_t display_top = display_top_margin);

// Where the result dialog goes for a main window with these outer bounds:
// left = (left - 220) + width div 2, top = top + (height * 3) div 4, div
// truncating towards zero.
Point result_dialog_position(int32_t left, int32_t top, int32_t width, int32_t height);

} // namespace duskline
