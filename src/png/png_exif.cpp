#include "png_exif.h"

#include <cstring>
#include <memory>
#include <vector>

#include "png_chunks.h"

namespace duskline {
namespace {

// The byte order mark and the number 42, in either order, then the 4-byte
// offset of the first directory.
bool looks_like_tiff(const uint8_t* data, size_t size) {
    static constexpr uint8_t big_endian[4] = {'M', 'M', 0, 42};
    static constexpr uint8_t little_endian[4] = {'I', 'I', 42, 0};
    return size >= 8 &&
           (std::memcmp(data, big_endian, 4) == 0 || std::memcmp(data, little_endian, 4) == 0);
}

} // namespace

ExifData png_exif(const uint8_t* data, size_t size) {
    if (data == nullptr || !has_png_signature(data, size))
        return nullptr;
    PngChunkReader chunks(data, size);
    while (const std::optional<PngChunk> chunk = chunks.next()) {
        if (chunk->is("IDAT") || chunk->is("IEND"))
            return nullptr; // one written after the pixels is out of place
        if (chunk->is("eXIf")) {
            if (!chunk->crc_holds() || !looks_like_tiff(chunk->data, chunk->length))
                return nullptr;
            return std::make_shared<const std::vector<uint8_t>>(chunk->data,
                                                                chunk->data + chunk->length);
        }
    }
    return nullptr;
}

} // namespace duskline
