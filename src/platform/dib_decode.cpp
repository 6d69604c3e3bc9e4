/*
 * Decodes uncompressed 24- and 32-bit Windows bitmaps, given either as a bare DIB (info header
 * first) or as a BMP file (14-byte file header first). layout_of reads and checks the info header
 * into a Layout, and pixels_of turns the rows into a Picture. A nullopt result means the bitmap is
 * of a kind not handled here. A header that is present but contradicts itself or the data's length
 * throws Failure, and running out of memory for the picture throws PictureOutOfMemory.
 */
#include "dib_decode.h"

#include <cstring>
#include <new>

#include "failure.h"
#include "picture_limits.h"
#include "pixel_layout.h"

namespace duskline::platform {
namespace {

constexpr uint32_t bi_rgb = 0, bi_bitfields = 3, bi_alphabitfields = 6;
constexpr size_t info_header_size = 40; // BITMAPINFOHEADER
constexpr size_t file_header_size = 14; // BITMAPFILEHEADER

// Assembles count bytes stored least significant first; for example, 28 00 00 00 gives 40.
uint32_t little_endian(const uint8_t* at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

[[noreturn]] void refuse() {
    throw Failure(unreadable_picture_message);
}

// The shift of an 8-bit channel mask (0xFF << shift); -1 for any other mask.
int channel_shift(uint32_t mask) {
    // Only the four whole-byte masks are accepted: 0xFF, 0xFF00, 0xFF0000 and 0xFF000000 give
    // shifts 0, 8, 16 and 24.
    for (int shift = 0; shift <= 24; shift += 8)
        if (mask == 0xFFu << shift)
            return shift;
    return -1;
}

struct Layout {
    int64_t width = 0, height = 0;
    bool top_down = false;
    int bytes_per_pixel = 0;
    // The default shifts are those of BI_RGB 32-bit pixels stored as blue, green, red, unused. An
    // alpha_shift of -1 means the pixels have no alpha channel.
    int red_shift = 16, green_shift = 8, blue_shift = 0, alpha_shift = -1;
    size_t pixels_at = 0; // from the start of the info header
};

// The bitmap's layout from its info header, or nullopt for kinds not decoded
// here; refuses a header that contradicts itself or the data's size.
std::optional<Layout> layout_of(const uint8_t* data, size_t size) {
    if (size < 4)
        refuse();
    const size_t header_size = little_endian(data, 4);
    if (header_size < info_header_size)
        return std::nullopt; // OS/2's 12-byte header, or no header at all
    // The whole header must lie inside the data, which also guarantees that the fixed fields read
    // below, up to byte 36, are present.
    if (header_size > size)
        refuse();
    Layout layout;
    layout.width = int32_t(little_endian(data + 4, 4));
    // The height is signed: a negative value marks rows stored top first. It is widened to 64 bits
    // so that negating the most negative int32 cannot overflow.
    const int64_t height = int32_t(little_endian(data + 8, 4));
    const uint32_t planes = little_endian(data + 12, 2);
    const uint32_t bit_count = little_endian(data + 14, 2);
    const uint32_t compression = little_endian(data + 16, 4);
    const uint32_t colours_used = little_endian(data + 32, 4);
    if (planes != 1 || layout.width <= 0 || height == 0)
        refuse();
    layout.top_down = height < 0;
    layout.height = height < 0 ? -height : height;
    if (bit_count != 24 && bit_count != 32)
        return std::nullopt;
    layout.bytes_per_pixel = int(bit_count / 8);

    size_t after_header = header_size;
    if (compression == bi_bitfields || compression == bi_alphabitfields) {
        if (bit_count != 32)
            return std::nullopt;
        // Later headers hold the masks (alpha from the 56-byte one on); after
        // the 40-byte header three follow it, or four for alpha bit fields.
        const size_t mask_count = compression == bi_alphabitfields ? 4 : 3;
        // Headers of 52 bytes or more hold the three colour masks, and those of 56 or more hold
        // the alpha mask as well. Otherwise the masks follow a 40-byte header, and pixels start
        // after them.
        const bool inside = header_size >= info_header_size + 4 * mask_count;
        if (!inside && info_header_size + 4 * mask_count > size)
            refuse();
        uint32_t masks[4] = {};
        for (size_t i = 0; i < mask_count; ++i)
            masks[i] = little_endian(data + info_header_size + 4 * i, 4);
        // A header large enough to hold an alpha mask supplies it even under plain BI_BITFIELDS.
        if (header_size >= info_header_size + 16)
            masks[3] = little_endian(data + info_header_size + 12, 4);
        if (!inside)
            after_header = info_header_size + 4 * mask_count;
        layout.red_shift = channel_shift(masks[0]);
        layout.green_shift = channel_shift(masks[1]);
        layout.blue_shift = channel_shift(masks[2]);
        layout.alpha_shift = masks[3] == 0 ? -1 : channel_shift(masks[3]);
        if (layout.red_shift < 0 || layout.green_shift < 0 || layout.blue_shift < 0 ||
            (masks[3] != 0 && layout.alpha_shift < 0))
            return std::nullopt;
        const uint32_t all = masks[0] | masks[1] | masks[2] | masks[3];
        // Channels whose masks overlap are not decoded here.
        if ((masks[0] & masks[1]) || (masks[0] & masks[2]) || (masks[1] & masks[2]) ||
            (masks[3] & (masks[0] | masks[1] | masks[2])) || all == 0)
            return std::nullopt;
    } else if (compression != bi_rgb) {
        return std::nullopt;
    }
    // A colour table, of no use at these depths, may still sit before the rows.
    if (colours_used > (size - after_header) / 4)
        refuse();
    layout.pixels_at = after_header + size_t(colours_used) * 4;
    return layout;
}

Picture pixels_of(const uint8_t* rows, size_t size, const Layout& layout) {
    check_picture_size(layout.width, layout.height);
    // Each row is padded to a multiple of 4 bytes; for example, a 3-pixel 24-bit row is 9 bytes
    // and its stride is 12.
    const size_t stride = (size_t(layout.width) * size_t(layout.bytes_per_pixel) + 3) / 4 * 4;
    // The last row needs only its pixels, not its padding.
    const size_t last_row = size_t(layout.width) * size_t(layout.bytes_per_pixel);
    // The row count is checked by division to avoid overflow. With 3 pixels of 24 bits and 2 rows,
    // at least 9 + 12 = 21 bytes are needed.
    if (size < last_row || (size - last_row) / stride < size_t(layout.height - 1))
        refuse();
    Picture picture;
    // The picture is allocated only after the size limits and the row data have been checked.
    try {
        picture = Picture::uninitialised(int32_t(layout.width), int32_t(layout.height));
    } catch (const std::bad_alloc&) {
        throw PictureOutOfMemory(layout.width, layout.height);
    }
    const auto channel = [](uint32_t value, int shift) { return (value >> shift) & 0xFF; };
    for (int64_t y = 0; y < layout.height; ++y) {
        // Bottom-up bitmaps store the last row first, so row y comes from stored row height - 1 -
        // y.
        const uint8_t* row = rows + stride * size_t(layout.top_down ? y : layout.height - 1 - y);
        uint32_t* target = picture.mutable_row(int32_t(y));
        if (layout.bytes_per_pixel == 3) {
            for (int64_t x = 0; x < layout.width; ++x) {
                const uint8_t* p = row + 3 * x; // blue, green, red
                // Each stored pixel is blue, green, red, and here it is written with red in the
                // low byte and blue in bits 16 to 23.
                target[x] = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
            }
            continue;
        }
        for (int64_t x = 0; x < layout.width; ++x) {
            uint32_t value;
            // memcpy reads the pixel without an aligned 32-bit load, since rows need not be
            // aligned in memory. It takes the host's byte order, against which the masks are
            // applied.
            std::memcpy(&value, row + 4 * x, 4);
            const uint32_t argb = channel(value, layout.red_shift) << 16 |
                                  channel(value, layout.green_shift) << 8 |
                                  channel(value, layout.blue_shift);
            target[x] =
                layout.alpha_shift < 0
                    ? picture_pixel_from_rgb32(argb)
                    : picture_pixel_from_argb32(argb | channel(value, layout.alpha_shift) << 24);
        }
    }
    return picture;
}

} // namespace

std::optional<Picture> decode_dib(const uint8_t* data, size_t size) {
    const std::optional<Layout> layout = layout_of(data, size);
    if (!layout)
        return std::nullopt;
    if (layout->pixels_at > size)
        refuse();
    return pixels_of(data + layout->pixels_at, size - layout->pixels_at, *layout);
}

std::optional<Picture> decode_bmp_file(const uint8_t* data, size_t size) {
    if (size < file_header_size || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const uint8_t* dib = data + file_header_size;
    const std::optional<Layout> layout = layout_of(dib, size - file_header_size);
    if (!layout)
        return std::nullopt;
    // The file header says where the rows start.
    const size_t pixels_at = little_endian(data + 10, 4);
    if (pixels_at < file_header_size || pixels_at > size)
        refuse();
    return pixels_of(data + pixels_at, size - pixels_at, *layout);
}

} // namespace duskline::platform
