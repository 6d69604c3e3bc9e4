/*
 * Checks chunk CRCs, walks chunks without reading past the data, and finishes written chunks with
 * their length, type and CRC.
 */
#include "png_chunks.h"

#include "zlib_inflate.h"

namespace duskline {

bool PngChunk::crc_holds() const {
    // The CRC covers type and data, 4 + length bytes from type; the stored CRC follows the data.
    return crc32_of(0, type, 4 + size_t(length)) == big_endian_32(data + length);
}

std::optional<PngChunk> PngChunkReader::next() {
    // Tested first, so that size_ - at_ cannot wrap.
    if (at_ > size_ || size_ - at_ < 12)
        return std::nullopt;
    const uint32_t length = big_endian_32(data_ + at_);
    if (length > largest_png_length || size_ - at_ - 12 < length)
        return std::nullopt;
    const PngChunk chunk{at_, data_ + at_ + 4, data_ + at_ + 8, length};
    at_ += chunk.whole_size();
    return chunk;
}

void seal_png_chunk(uint8_t* at, const char type[4], size_t size) {
    put_big_endian_32(at, uint32_t(size));
    std::memcpy(at + 4, type, 4);
    put_big_endian_32(at + 8 + size, crc32_of(0, at + 4, 4 + size));
}

} // namespace duskline
