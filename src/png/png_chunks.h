// PNG files as chunks, for every part of the program that reads or writes
// them: the signature, the big-endian fields, and a walk over the chunks that
// never reads past the data. A chunk is its data's length (4 bytes, at most
// 2^31 - 1), its type (4 letters), the data, and the CRC-32 of type and data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace duskline {

inline constexpr uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The largest length of a chunk's data, and of a picture's side.
inline constexpr uint32_t largest_png_length = 0x7FFFFFFFu;

inline bool has_png_signature(const uint8_t* data, size_t size) {
    return size >= sizeof png_signature &&
           std::memcmp(data, png_signature, sizeof png_signature) == 0;
}

inline uint32_t big_endian_32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline uint16_t big_endian_16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

inline void put_big_endian_32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

struct PngChunk {
    size_t offset; // where the chunk begins in the file
    const uint8_t* type;
    const uint8_t* data; // length bytes, then the CRC
    uint32_t length;

    bool is(const char (&name)[5]) const { return std::memcmp(type, name, 4) == 0; }
    // A decoder that does not know a critical chunk cannot read the file;
    // an ancillary one it may pass over.
    bool critical() const { return (type[0] & 0x20) == 0; }
    size_t whole_size() const { return 12 + size_t(length); }
    bool crc_holds() const;
};

// The chunks of a PNG file in their order, from the first after the
// signature (which the caller has checked).
class PngChunkReader {
  public:
    PngChunkReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next chunk, when it lies wholly within the data; nothing at the
    // end of the data, and from a chunk on that runs past it or states a
    // length above 2^31 - 1 (cut_short then tells).
    std::optional<PngChunk> next();

    // Whether the walk stopped at bytes that are no whole chunk, rather
    // than at the end of the data.
    bool cut_short() const { return at_ < size_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = sizeof png_signature;
};

// Makes the size bytes of data already at at + 8 a chunk: writes its length
// and type before them and its CRC after them.
void seal_png_chunk(uint8_t* at, const char type[4], size_t size);

} // namespace duskline
