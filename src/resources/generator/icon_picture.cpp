#include "icon_picture.h"

#include <algorithm>

namespace duskline::generator {

namespace {

// Indices into the standard palette.
enum Colour : uint8_t {
    black = 0,
    dark_red = 1,
    dark_green = 2,
    olive = 3,
    navy = 4,
    teal = 6,
    silver = 7,
    grey = 8,
    red = 9,
    green = 10,
    yellow = 11,
    blue = 12,
    aqua = 14,
    white = 15,
};

// One step darker in the palette, ending at black.
uint8_t darker(uint8_t colour) {
    switch (colour) {
    case green:
        return dark_green;
    case aqua:
        return teal;
    case yellow:
        return olive;
    case red:
        return dark_red;
    case blue:
        return navy;
    case white:
        return silver;
    case silver:
        return grey;
    default:
        return black;
    }
}

// 4 x 4 ordered dither thresholds, in sixteenths.
constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

constexpr int n = IconPicture::size;
constexpr int guide_row = 18;        // the white line: darkening starts below it
constexpr int full_dark_row = n - 3; // two palette steps darker from here down

// A ridge as straight pieces between points (x, top row).
struct Point {
    int x;
    int y;
};

int ridge_top(const Point* points, int count, int x) {
    for (int i = 1; i < count; ++i)
        if (x <= points[i].x) {
            const Point a = points[i - 1];
            const Point b = points[i];
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    return points[count - 1].y;
}

constexpr Point far_ridge[] = {{0, 13}, {6, 8}, {11, 12}, {15, 10}, {20, 13}, {25, 9}, {31, 12}};
constexpr Point near_hills[] = {{0, 16}, {8, 14}, {17, 17}, {24, 15}, {31, 16}};

uint8_t landscape(int x, int y) {
    if (y >= ridge_top(near_hills, 5, x))
        return green;
    if (y >= ridge_top(far_ridge, 7, x))
        return grey;
    const int sun_dx = 2 * x - 43; // the sun is centred at (21.5, 9.5)
    const int sun_dy = 2 * y - 19;
    if (sun_dx * sun_dx + sun_dy * sun_dy <= 4 * 13)
        return yellow;
    // Blue sky above, fading through a dithered band into the lighter sky.
    return y * 16 + bayer[y % 4][x % 4] * 6 < 16 * 7 ? blue : aqua;
}

// Round corners: the pixels outside a quarter circle of radius 3.
bool cut_corner(int x, int y) {
    const int cx = std::min(x, n - 1 - x);
    const int cy = std::min(y, n - 1 - y);
    if (cx >= 3 || cy >= 3)
        return false;
    const int dx = 3 - cx;
    const int dy = 3 - cy;
    return dx * dx + dy * dy > 10;
}

bool on_edge(int x, int y) {
    return x == 0 || y == 0 || x == n - 1 || y == n - 1 || cut_corner(x - 1, y) ||
           cut_corner(x + 1, y) || cut_corner(x, y - 1) || cut_corner(x, y + 1);
}

} // namespace

IconPicture draw_program_icon() {
    IconPicture icon;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (cut_corner(x, y)) {
                icon.transparent_at(x, y) = true;
                continue;
            }
            uint8_t colour = on_edge(x, y) ? uint8_t(black) : landscape(x, y);
            if (colour != black && y == guide_row)
                colour = white;
            else if (y > guide_row) {
                // Palette steps of darkening, 0 at the guide line to 2 at
                // full_dark_row, in sixteenths, dithered between steps.
                const int ramp = std::min(y - guide_row, full_dark_row - guide_row);
                const int sixteenths = 32 * ramp / (full_dark_row - guide_row);
                const int steps = (sixteenths + bayer[y % 4][x % 4]) / 16;
                for (int i = 0; i < steps; ++i)
                    colour = darker(colour);
            }
            icon.colour_at(x, y) = colour;
        }
    return icon;
}

} // namespace duskline::generator
