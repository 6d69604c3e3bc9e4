#include <algorithm>
#include <climits>
#include <new>

#include <zlib.h>

#include "zlib_inflate.h"

namespace duskline {

std::optional<size_t> inflate_zlib_stream(const uint8_t* in, size_t in_size, uint8_t* out,
                                          size_t out_size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw std::bad_alloc();
    // zlib counts in 32 bits: larger buffers are handed over a piece at a
    // time, each where the one before ended.
    const uint8_t* const in_end = in + in_size;
    uint8_t* const out_end = out + out_size;
    z.next_in = const_cast<Bytef*>(in);
    z.next_out = out;
    int status = Z_OK;
    while (status == Z_OK) {
        z.avail_in = uInt(std::min<size_t>(size_t(in_end - z.next_in), UINT_MAX));
        z.avail_out = uInt(std::min<size_t>(size_t(out_end - z.next_out), UINT_MAX));
        status = inflate(&z, Z_NO_FLUSH);
        // Stuck only for the end of a piece: on with the next.
        if (status == Z_BUF_ERROR && ((z.avail_in == 0 && z.next_in != in_end) ||
                                      (z.avail_out == 0 && z.next_out != out_end)))
            status = Z_OK;
    }
    inflateEnd(&z);
    if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (status != Z_STREAM_END || z.next_out != out_end)
        return std::nullopt;
    return size_t(z.next_in - in);
}

uint32_t crc32_of(uint32_t crc, const uint8_t* data, size_t size) {
    return uint32_t(crc32_z(crc, data, size));
}

} // namespace duskline
