#include <memory>
#include <new>

#include <libdeflate.h>

#include "zlib_inflate.h"

namespace duskline {

std::optional<size_t> inflate_zlib_stream(const uint8_t* in, size_t in_size, uint8_t* out,
                                          size_t out_size) {
    // Its state is about 10 KiB, set up in no time.
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (decompressor == nullptr)
        throw std::bad_alloc();
    // Without a place for the size it reached, anything but exactly
    // out_size bytes is an error.
    size_t taken = 0;
    if (libdeflate_zlib_decompress_ex(decompressor.get(), in, in_size, out, out_size, &taken,
                                      nullptr) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    return taken;
}

uint32_t crc32_of(uint32_t crc, const uint8_t* data, size_t size) {
    return libdeflate_crc32(crc, data, size);
}

} // namespace duskline
