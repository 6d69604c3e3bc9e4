// PNG files put together chunk by chunk, for the cases no encoder writes.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace duskline::png_file {

using Bytes = std::vector<uint8_t>;

inline void put_u32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Length, type, data and the CRC of type and data.
inline Bytes chunk(const char type[4], const Bytes& data) {
    Bytes out;
    put_u32(out, uint32_t(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, uint32_t(crc32_z(0, out.data() + 4, 4 + data.size())));
    return out;
}

inline Bytes header(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colour = 2,
                    uint8_t interlace = 0) {
    Bytes data;
    put_u32(data, width);
    put_u32(data, height);
    data.insert(data.end(), {depth, colour, 0, 0, interlace});
    return chunk("IHDR", data);
}

// The signature and the chunks.
inline Bytes file_of(const std::vector<Bytes>& chunks) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

inline Bytes zlib_of(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), raw.size(), 6), Z_OK);
    out.resize(size);
    return out;
}

} // namespace duskline::png_file
