/*
 * Tells PNG from JPEG by their first bytes, walks the chunks or segments that come before the
 * pixel data, and gathers the profile's bytes: inflated from a PNG iCCP chunk, or joined from JPEG
 * APP2 segments in sequence order. Either way the bytes pass through checked_icc_profile, which
 * trims them to the size the ICC header states. Inflating stops at largest_colour_profile, so a
 * stream that would grow past it yields no profile.
 */
#include "embedded_colour_profile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <zlib.h>

#include "png_chunks.h"

namespace duskline {
namespace {

// The whole of a zlib stream, or nothing when it is damaged, incomplete or
// would grow beyond the largest profile taken.
std::vector<uint8_t> inflated(const uint8_t* data, size_t size) {
    // Zeroed so zlib uses its default allocator.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    std::vector<uint8_t> out;
    z.next_in = const_cast<Bytef*>(data);
    // zlib counts input in 32 bits.
    z.avail_in = uInt(std::min<size_t>(size, UINT32_MAX));
    int status = Z_OK;
    while (status == Z_OK) {
        const size_t done = out.size();
        // Hitting the cap with the stream not ended leaves status Z_OK, so the result is empty.
        if (done >= largest_colour_profile)
            break;
        // The buffer doubles from 4096 bytes: 4096, 8192, 16384, and so on, never past the cap.
        out.resize(std::min(largest_colour_profile, std::max<size_t>(2 * done, 4096)));
        z.next_out = out.data() + done;
        z.avail_out = uInt(out.size() - done);
        status = inflate(&z, Z_NO_FLUSH);
        // Cuts off what inflate left unfilled, so out holds only produced bytes.
        out.resize(out.size() - z.avail_out);
    }
    inflateEnd(&z);
    // Truncated input (Z_BUF_ERROR) and damaged data (Z_DATA_ERROR) both end here.
    if (status != Z_STREAM_END)
        return {};
    return out;
}

ColourProfile png_profile(const uint8_t* data, size_t size) {
    PngChunkReader chunks(data, size);
    while (const std::optional<PngChunk> chunk = chunks.next()) {
        if (chunk->is("IDAT") || chunk->is("IEND"))
            return nullptr; // the profile comes before the pixels, or not at all
        if (chunk->is("iCCP"))
            return chunk->crc_holds() ? colour_profile_from_iccp(chunk->data, chunk->length)
                                      : nullptr;
    }
    return nullptr;
}

ColourProfile jpeg_profile(const uint8_t* data, size_t size) {
    static const uint8_t icc_mark[] = "ICC_PROFILE"; // with its zero byte: 12 bytes
    std::array<std::vector<uint8_t>, 256> parts;     // by sequence number
    std::array<bool, 256> seen{};
    int count = 0;
    // The caller has checked the FF D8 start-of-image marker.
    size_t at = 2; // past SOI
    while (at < size) {
        if (data[at] != 0xFF)
            return nullptr;
        while (at < size && data[at] == 0xFF) // fill bytes
            ++at;
        if (at >= size)
            return nullptr;
        const uint8_t marker = data[at++];
        // TEM and the restart markers carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xDA || marker == 0xD9)
            break; // the pixels (or the end): no profile segments after here
        if (size - at < 2)
            return nullptr;
        // The length counts its own two bytes: 0x0010 leaves a 14-byte body.
        const size_t length = size_t(data[at]) << 8 | data[at + 1];
        if (length < 2 || length > size - at)
            return nullptr;
        const uint8_t* body = data + at + 2;
        const size_t body_size = length - 2;
        // 14 bytes: the 12-byte mark, then the sequence number and the count.
        if (marker == 0xE2 && body_size >= 14 && std::memcmp(body, icc_mark, 12) == 0) {
            const int sequence = body[12];
            const int of = body[13];
            // Sequence 0, a number past the count, a count that changes between segments, or a
            // repeat all make the profile unusable.
            if (sequence == 0 || sequence > of || (count != 0 && of != count) || seen[sequence])
                return nullptr;
            count = of;
            seen[sequence] = true;
            parts[sequence].assign(body + 14, body + body_size);
        }
        at += length;
    }
    if (count == 0)
        return nullptr;
    std::vector<uint8_t> whole;
    // Parts are joined in sequence order, whatever their order in the file; any gap drops the
    // profile.
    for (int sequence = 1; sequence <= count; ++sequence) {
        if (!seen[sequence])
            return nullptr;
        whole.insert(whole.end(), parts[sequence].begin(), parts[sequence].end());
    }
    return checked_icc_profile(std::move(whole));
}

} // namespace

ColourProfile embedded_colour_profile(const uint8_t* data, size_t size) {
    if (data == nullptr)
        return nullptr;
    if (has_png_signature(data, size))
        return png_profile(data, size);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return jpeg_profile(data, size);
    return nullptr;
}

ColourProfile colour_profile_from_iccp(const uint8_t* data, size_t size) {
    // name (1 to 79 bytes), zero byte, method 0, zlib stream
    if (data == nullptr || size == 0)
        return nullptr;
    const auto* name_end =
        static_cast<const uint8_t*>(std::memchr(data, 0, std::min<size_t>(size, 80)));
    if (name_end == nullptr || name_end == data)
        return nullptr;
    // Past the name's zero byte and the method byte: the name "ICC" ends at 3, so the stream
    // begins at 5.
    const size_t stream_at = size_t(name_end - data) + 2;
    // When the name ends on the last byte, stream_at exceeds size, so the method byte is never
    // read.
    if (stream_at > size || name_end[1] != 0)
        return nullptr;
    return checked_icc_profile(inflated(data + stream_at, size - stream_at));
}

ColourProfile checked_icc_profile(std::vector<uint8_t> bytes) {
    // The header is 128 bytes and the tag count follows it.
    if (bytes.size() < 132 || std::memcmp(bytes.data() + 36, "acsp", 4) != 0)
        return nullptr;
    // The first four bytes state the profile's size; bytes beyond it are dropped.
    const uint32_t stated = big_endian_32(bytes.data());
    if (stated < 132 || stated > bytes.size())
        return nullptr;
    bytes.resize(stated);
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

} // namespace duskline
