#include "png_file.h"

#include <string_view>

#include <zlib.h>

namespace duskline::generator {

namespace {

// PNG's numbers are big-endian.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    const size_t type_start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out.data() + type_start, uInt(out.size() - type_start))));
}

// 8 bits a channel; colour_type 6 (RGB with alpha) or 2 (RGB). pixels holds
// height rows of width pixels, channel_count bytes each, from the top.
std::vector<uint8_t> png_of_rows(int width, int height, uint8_t colour_type, size_t channel_count,
                                 const uint8_t* pixels) {
    const size_t row_bytes = size_t(width) * channel_count;
    std::vector<uint8_t> rows;
    rows.reserve(size_t(height) * (1 + row_bytes));
    for (int y = 0; y < height; ++y) {
        rows.push_back(0); // filter type None
        const uint8_t* row = pixels + size_t(y) * row_bytes;
        rows.insert(rows.end(), row, row + row_bytes);
    }
    uLongf compressed_size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> compressed(compressed_size);
    if (compress2(compressed.data(), &compressed_size, rows.data(), uLong(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    compressed.resize(compressed_size);

    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.push_back(8); // bits a channel
    header.push_back(colour_type);
    header.push_back(0); // deflate
    header.push_back(0); // adaptive filtering
    header.push_back(0); // not interlaced

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", compressed);
    put_chunk(out, "IEND", {});
    return out;
}

} // namespace

std::vector<uint8_t> png_file(const RgbaPicture& picture) {
    return png_of_rows(picture.size, picture.size, 6, sizeof(Rgba),
                       reinterpret_cast<const uint8_t*>(picture.pixels.data()));
}

std::vector<uint8_t> png_file(const RgbPicture& picture) {
    static_assert(sizeof(Rgb) == 3, "rows are handed on as plain bytes");
    return png_of_rows(picture.width, picture.height, 2, sizeof(Rgb),
                       reinterpret_cast<const uint8_t*>(picture.pixels.data()));
}

} // namespace duskline::generator
