/*
 * Turns the pictures of picture_files.h into the bytes of a .bmp or a one-image .ico, and defines
 * the 16-colour palette that icon indices point into. Both writers first work out every size, then
 * write the headers, then append pixel rows from the bottom row up. The size fields written first
 * must therefore match the rows appended later. write_file saves either result to disk.
 */
#include "picture_files.h"

#include <fstream>

namespace duskline::generator {

// Four colours a row, by index.
// clang-format off
const Palette16 standard_palette = {{
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
// clang-format on

namespace {

// The file formats are little-endian throughout.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    // Low byte first; only the low 16 bits of value are kept.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

// Every DIB row is padded to a multiple of 4 bytes.
uint32_t row_bytes(int width, int bits_per_pixel) {
    // Example: a GO picture row of 61 pixels at 24 bits is 1464 bits, and (1464 + 31) / 32 * 4 =
    // 184 bytes, which is 183 bytes of pixels and one byte of padding.
    return (uint32_t(width) * uint32_t(bits_per_pixel) + 31u) / 32u * 4u;
}

// BITMAPINFOHEADER (40 bytes), uncompressed.
void put_info_header(std::vector<uint8_t>& out, int width, int height, int bits_per_pixel,
                     uint32_t image_bytes, uint32_t colours_used) {
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1); // planes
    put16(out, uint32_t(bits_per_pixel));
    put32(out, 0); // BI_RGB
    put32(out, image_bytes);
    put32(out, 0); // horizontal and vertical resolution: not given
    put32(out, 0);
    put32(out, colours_used);
    put32(out, 0); // all colours important
}

void pad_row(std::vector<uint8_t>& out, size_t row_start, uint32_t bytes) {
    // Measured from where the row began, so a row that already fills the stride gets no padding.
    while (out.size() - row_start < bytes)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> bmp_file(const RgbPicture& picture) {
    const uint32_t stride = row_bytes(picture.width, 24);
    const uint32_t image_bytes = stride * uint32_t(picture.height);
    const uint32_t headers = 14 + 40;

    std::vector<uint8_t> out;
    out.reserve(headers + image_bytes);
    out.push_back('B');
    out.push_back('M');
    // The whole file's length, which has to equal the header bytes plus the rows appended below.
    put32(out, headers + image_bytes);
    put32(out, 0); // reserved
    put32(out, headers);
    put_info_header(out, picture.width, picture.height, 24, image_bytes, 0);
    // A positive height in the info header means the first row stored is the picture's bottom row.
    for (int y = picture.height - 1; y >= 0; --y) {
        const size_t row_start = out.size();
        for (int x = 0; x < picture.width; ++x) {
            const Rgb& c = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            // A DIB stores each pixel as blue, green, red.
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
        }
        pad_row(out, row_start, stride);
    }
    return out;
}

std::vector<uint8_t> ico_file(const IconPicture& icon) {
    constexpr int n = IconPicture::size;
    // For 32 pixels: 4-bit rows of 16 bytes make 512 bytes, and 1-bit mask rows of 4 bytes make
    // 128 bytes.
    const uint32_t colour_bytes = row_bytes(n, 4) * n;
    const uint32_t mask_bytes = row_bytes(n, 1) * n;
    // The 40-byte info header, then 16 palette entries of 4 bytes each, then the colour rows and
    // the mask.
    const uint32_t image_bytes = 40 + 16 * 4 + colour_bytes + mask_bytes;
    const uint32_t directory_bytes = 6 + 16;

    std::vector<uint8_t> out;
    out.reserve(directory_bytes + image_bytes);
    put16(out, 0); // reserved
    put16(out, 1); // an icon, not a cursor
    put16(out, 1); // one image
    out.push_back(uint8_t(n));
    out.push_back(uint8_t(n));
    out.push_back(16); // colours
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, 4);     // bits a pixel
    put32(out, image_bytes);
    // The image starts right after the 6-byte directory header and its one 16-byte entry.
    put32(out, directory_bytes);

    // The height counts the colour rows and the mask rows together.
    put_info_header(out, n, 2 * n, 4, colour_bytes + mask_bytes, 16);
    // Each palette entry is blue, green, red and a zero byte.
    for (const Rgb& c : standard_palette) {
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    for (int y = n - 1; y >= 0; --y) {
        const size_t row_start = out.size();
        // Two pixels a byte, the left one in the high nibble; 32 is even, so x + 1 stays inside
        // the row.
        for (int x = 0; x < n; x += 2) {
            auto index = [&](int column) {
                const size_t i = size_t(y * n + column);
                // Transparent pixels get index 0, black, whatever colour they hold.
                return icon.transparent[i] ? uint8_t(0) : uint8_t(icon.colour[i] & 15u);
            };
            out.push_back(uint8_t(index(x) << 4 | index(x + 1)));
        }
        pad_row(out, row_start, row_bytes(n, 4));
    }
    for (int y = n - 1; y >= 0; --y) {
        const size_t row_start = out.size();
        // Eight mask pixels a byte, the leftmost in the top bit; 32 is a multiple of 8, so x + bit
        // stays inside the row.
        for (int x = 0; x < n; x += 8) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (icon.transparent[size_t(y * n + x + bit)])
                    bits |= uint8_t(0x80u >> bit);
            out.push_back(bits);
        }
        pad_row(out, row_start, row_bytes(n, 1));
    }
    return out;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream turns false if opening or writing failed, and the flush reports that.
    return bool(file.flush());
}

} // namespace duskline::generator
