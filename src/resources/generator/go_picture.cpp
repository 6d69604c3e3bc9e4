#include "go_picture.h"

#include <cmath>

namespace duskline::generator {

namespace {

constexpr Rgb background{193, 255, 206};
constexpr Rgb transparent_white{255, 255, 255};

// Both letters are rings of the same rounded box (a superellipse, squarer than
// an ellipse, as bold capitals are). Coordinates are in pixels of the cell,
// continuous: pixel (x, y) covers [x, x + 1) x [y, y + 1).
constexpr double half_width = 7.0;  // each letter 14 pixels wide
constexpr double half_height = 8.0; // rows 4 to 19
constexpr double centre_y = 12.0;
constexpr double g_centre_x = 24.0; // G in columns 17 to 30
constexpr double o_centre_x = 40.0; // O in columns 33 to 46
constexpr double squareness = 2.6;  // 2 would be an ellipse
constexpr double upright_stroke = 3.4;
constexpr double level_stroke = 2.8;

// The G is the ring opened on the right between its upper arm and its bar,
// which runs in from the right edge just below the middle.
constexpr double g_opening_top = -3.4; // from centre_y
constexpr double g_bar_top = -0.2;
constexpr double g_bar_bottom = 2.6;
constexpr double g_bar_left = 0.4; // from g_centre_x

bool inside_box(double dx, double dy, double half_w, double half_h) {
    return std::pow(std::fabs(dx) / half_w, squareness) +
               std::pow(std::fabs(dy) / half_h, squareness) <=
           1.0;
}

bool on_ring(double dx, double dy) {
    return inside_box(dx, dy, half_width, half_height) &&
           !inside_box(dx, dy, half_width - upright_stroke, half_height - level_stroke);
}

bool on_g(double x, double y) {
    const double dx = x - g_centre_x;
    const double dy = y - centre_y;
    const bool in_opening = dx > 0.0 && dy > g_opening_top && dy < g_bar_top;
    const bool on_bar = dx >= g_bar_left && dy >= g_bar_top && dy < g_bar_bottom &&
                        inside_box(dx, dy, half_width, half_height);
    return (on_ring(dx, dy) && !in_opening) || on_bar;
}

bool on_o(double x, double y) {
    return on_ring(x - o_centre_x, y - centre_y);
}

// Ink coverage of one pixel, in samples out of samples_per_pixel.
constexpr int samples_per_side = 16;
constexpr int samples_per_pixel = samples_per_side * samples_per_side;

// At scale_percent, pixel (px, py) covers [px, px + 1) x [py, py + 1) of the
// scaled cell, that is 100 / scale_percent times that of the designed one.
int covered_samples(int px, int py, int scale_percent) {
    const double to_design = 100.0 / scale_percent;
    int covered = 0;
    for (int sy = 0; sy < samples_per_side; ++sy)
        for (int sx = 0; sx < samples_per_side; ++sx) {
            const double x = (px + (sx + 0.5) / samples_per_side) * to_design;
            const double y = (py + (sy + 0.5) / samples_per_side) * to_design;
            if (on_g(x, y) || on_o(x, y))
                ++covered;
        }
    return covered;
}

// The background blended towards black by the covered share, rounded to
// nearest: full coverage gives black, none the green.
uint8_t blend(uint8_t channel, int covered) {
    const int uncovered = samples_per_pixel - covered;
    return uint8_t((channel * uncovered + samples_per_pixel / 2) / samples_per_pixel);
}

} // namespace

int go_cell_width_at(int scale_percent) {
    return (go_cell_width * scale_percent + 50) / 100;
}

int go_cell_height_at(int scale_percent) {
    return (go_cell_height * scale_percent + 50) / 100;
}

RgbPicture draw_go_picture(int scale_percent) {
    const int width = go_cell_width_at(scale_percent);
    const int height = go_cell_height_at(scale_percent);
    RgbPicture cell{width, height, std::vector<Rgb>(size_t(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int covered = covered_samples(x, y, scale_percent);
            cell.at(x, y) = {blend(background.red, covered), blend(background.green, covered),
                             blend(background.blue, covered)};
        }
    cell.at(0, height - 1) = transparent_white;

    RgbPicture cells{width * go_cell_count, height,
                     std::vector<Rgb>(size_t(width * go_cell_count * height))};
    for (int i = 0; i < go_cell_count; ++i)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                cells.at(i * width + x, y) = cell.at(x, y);
    return cells;
}

} // namespace duskline::generator
