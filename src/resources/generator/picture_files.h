// The two Windows picture file formats the build makes for the program: a
// 24-bit bitmap (.bmp) and a one-image, 16-colour icon (.ico). Plain C++, so
// that the generator runs before anything of Qt is built.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace duskline::generator {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A true-colour picture, rows from the top, each row left to right.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels; // width * height

    Rgb& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The 16 colours of the standard Windows palette, by index.
using Palette16 = std::array<Rgb, 16>;
extern const Palette16 standard_palette;

// A square icon image: one palette index per pixel and a transparency mask,
// rows from the top.
struct IconPicture {
    static constexpr int size = 32;
    std::array<uint8_t, size * size> colour{}; // 0 to 15 into standard_palette
    std::array<bool, size * size> transparent{};

    uint8_t& colour_at(int x, int y) { return colour[size_t(y * size + x)]; }
    bool& transparent_at(int x, int y) { return transparent[size_t(y * size + x)]; }
};

// BITMAPFILEHEADER + BITMAPINFOHEADER, BI_RGB, 24 bits a pixel, rows bottom-up
// and padded to 4 bytes.
std::vector<uint8_t> bmp_file(const RgbPicture& picture);

// ICONDIR with one entry, then the image as a DIB of double height: the
// 4-bit colour (XOR) rows, then the 1-bit AND mask rows (1 = transparent;
// a transparent pixel's colour is black, index 0, so it leaves the screen as
// it was).
std::vector<uint8_t> ico_file(const IconPicture& icon);

// Writes bytes to path; false when the file cannot be written.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace duskline::generator
