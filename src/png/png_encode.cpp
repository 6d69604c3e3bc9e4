#include "png_encode.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

namespace duskline {
namespace {

// About this many bytes of filtered rows to a strip: enough strips to keep
// every thread busy to the end, few enough that their joins cost nothing.
constexpr size_t strip_bytes = size_t(4) << 20;
constexpr unsigned most_threads = 8;

using Bytes = std::vector<uint8_t>;

void put_u32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

// A whole chunk: length, type, data, CRC of type and data.
Bytes chunk(const char type[4], const uint8_t* data, size_t size) {
    Bytes out(12 + size);
    put_u32(out.data(), uint32_t(size));
    std::memcpy(out.data() + 4, type, 4);
    if (size > 0)
        std::memcpy(out.data() + 8, data, size);
    put_u32(out.data() + 8 + size, uint32_t(crc32_z(0, out.data() + 4, 4 + size)));
    return out;
}

// Row y as PNG scanline bytes: the filter type, then red, green, blue of each
// pixel, less those of its left neighbour when filtering.
void filter_row(const uint32_t* pixels, int32_t width, bool sub, uint8_t* out) {
    *out++ = sub ? 1 : 0;
    uint32_t left = 0;
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        const uint32_t q = sub ? left : 0;
        out[0] = uint8_t(p - q);
        out[1] = uint8_t((p >> 8) - (q >> 8));
        out[2] = uint8_t((p >> 16) - (q >> 16));
        out += 3;
        left = p;
    }
}

// The iCCP chunk's data: the profile's name, a zero byte, the compression
// method (0, deflate) and the profile as a zlib stream. The name is free text
// of 1 to 79 Latin-1 characters; receivers use the profile, not its name.
Bytes iccp_data(const std::vector<uint8_t>& profile) {
    static const char name[] = "ICC Profile";
    uLongf packed_size = compressBound(uLong(profile.size()));
    Bytes data(sizeof name + 1 + packed_size);
    std::memcpy(data.data(), name, sizeof name); // with its zero byte
    data[sizeof name] = 0;
    if (compress2(data.data() + sizeof name + 1, &packed_size, profile.data(),
                  uLong(profile.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    data.resize(sizeof name + 1 + packed_size);
    return data;
}

struct Strip {
    int32_t first_row = 0;
    int32_t rows = 0;
    Bytes idat;          // the strip's IDAT chunk
    uLong adler = 1;     // of the strip's filtered bytes
    size_t raw_size = 0; // the strip's filtered bytes
};

// Compresses one strip into its IDAT chunk; the last strip ends the stream.
// scratch is the calling thread's own working memory.
void encode_strip(const Picture& picture, Strip& strip, bool last, const PngOptions& options,
                  Bytes& scratch) {
    const bool huffman = options.compression == PngCompression::huffman;
    const size_t row_size = 1 + 3 * size_t(picture.width());
    z_stream z{};
    if (deflateInit2(&z, huffman ? 1 : 0, Z_DEFLATED, -15, 9,
                     huffman ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};

    strip.raw_size = row_size * size_t(strip.rows);
    // Room for the chunk's head, the worst case of the stream and its flush.
    scratch.resize(8 + deflateBound(&z, strip.raw_size) + 16 + 4);
    uint8_t* out = scratch.data();
    Bytes row(row_size);
    z.next_out = out + 8;
    z.avail_out = uInt(scratch.size() - 8 - 4);
    for (int32_t i = 0; i < strip.rows; ++i) {
        filter_row(picture.row(strip.first_row + i), picture.width(), huffman, row.data());
        strip.adler = adler32_z(strip.adler, row.data(), row.size());
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const bool end_of_strip = i + 1 == strip.rows;
        const int flush = !end_of_strip ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        const int status = deflate(&z, flush);
        // The output bound holds for every input, so all of it is taken.
        if (status == Z_STREAM_ERROR || z.avail_in != 0 || z.avail_out == 0)
            throw std::logic_error("deflate output bound exceeded");
    }
    const size_t size = scratch.size() - 8 - 4 - z.avail_out;
    put_u32(out, uint32_t(size));
    std::memcpy(out + 4, "IDAT", 4);
    put_u32(out + 8 + size, uint32_t(crc32_z(0, out + 4, 4 + size)));
    strip.idat.assign(out, out + 8 + size + 4);
}

} // namespace

bool encode_png(const Picture& picture, const std::function<uint8_t*(size_t size)>& reserve,
                const PngOptions& options) {
    const int32_t width = picture.width();
    const int32_t height = picture.height();
    // A scanline (and so a strip of one row) must stay far below zlib's 4 GiB.
    if (width <= 0 || height <= 0 || width > (1 << 28))
        throw std::length_error("no PNG for a picture of this size");
    auto stopped = [&] { return options.stop != nullptr && options.stop->load(); };

    const size_t row_size = 1 + 3 * size_t(width);
    const int32_t strip_rows =
        int32_t(std::clamp<size_t>(strip_bytes / row_size, 1, size_t(height)));
    std::vector<Strip> strips;
    for (int32_t y = 0; y < height; y += strip_rows) {
        Strip& strip = strips.emplace_back();
        strip.first_row = y;
        strip.rows = std::min(strip_rows, height - y);
    }

    // Workers take strips in order; the first failure stops them all.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto work = [&] {
        try {
            Bytes scratch;
            for (size_t i; !failed.load() && !stopped() && (i = next++) < strips.size();)
                encode_strip(picture, strips[i], i + 1 == strips.size(), options, scratch);
        } catch (...) {
            std::lock_guard lock(failure_mutex);
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
    threads = std::clamp<unsigned>(threads, 1, std::min<size_t>(most_threads, strips.size()));
    {
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back(work);
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (stopped())
        return false;

    uint8_t header[13];
    put_u32(header, uint32_t(width));
    put_u32(header + 4, uint32_t(height));
    header[8] = 8;  // bits a channel
    header[9] = 2;  // colour type: RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // not interlaced
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint8_t zlib_header[2] = {0x78, 0x01}; // deflate, 32 KiB window, fastest
    uLong adler = 1;
    for (const Strip& strip : strips)
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.raw_size));
    uint8_t checksum[4];
    put_u32(checksum, uint32_t(adler));

    const Bytes head = chunk("IHDR", header, sizeof header);
    Bytes profile;
    if (const ColourProfile& icc = picture.colour_profile(); icc != nullptr && !icc->empty()) {
        const Bytes data = iccp_data(*icc);
        profile = chunk("iCCP", data.data(), data.size());
    }
    const Bytes start = chunk("IDAT", zlib_header, sizeof zlib_header);
    const Bytes tail = chunk("IDAT", checksum, sizeof checksum);
    const Bytes end = chunk("IEND", nullptr, 0);
    size_t size =
        sizeof signature + head.size() + profile.size() + start.size() + tail.size() + end.size();
    for (const Strip& strip : strips)
        size += strip.idat.size();

    uint8_t* out = reserve(size);
    if (out == nullptr)
        throw std::bad_alloc();
    auto put = [&out](const uint8_t* data, size_t n) {
        std::memcpy(out, data, n);
        out += n;
    };
    put(signature, sizeof signature);
    put(head.data(), head.size());
    if (!profile.empty())
        put(profile.data(), profile.size());
    put(start.data(), start.size());
    for (Strip& strip : strips) {
        put(strip.idat.data(), strip.idat.size());
        Bytes().swap(strip.idat); // give the memory back as we go
    }
    put(tail.data(), tail.size());
    put(end.data(), end.size());
    return true;
}

} // namespace duskline
