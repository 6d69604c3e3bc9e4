#include "png_encode.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <zlib.h>

#include "literal_deflate.h"
#include "png_chunks.h"

namespace duskline {
namespace {

constexpr unsigned most_threads = 8;

using Bytes = std::vector<uint8_t>;

// A whole chunk: length, type, data, CRC of type and data.
Bytes chunk(const char type[4], const uint8_t* data, size_t size) {
    Bytes out(12 + size);
    if (size > 0)
        std::memcpy(out.data() + 8, data, size);
    seal_png_chunk(out.data(), type, size);
    return out;
}

// A row of pixels as PNG scanline bytes: the filter type, then red, green, blue of each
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
    uLong adler = 1; // of the strip's filtered bytes
};

// A thread's own working memory: one strip's filtered rows and their counts.
struct Scratch {
    explicit Scratch(size_t size) : filtered(size) {}
    Bytes filtered;
    uint64_t counts[4][256]; // four tables, so neighbouring bytes rarely wait on one count
};

// Filters the strip's rows into scratch and counts the bytes; returns how
// many there are.
size_t filter_strip(const Picture& picture, Strip& strip, bool sub, Scratch& scratch) {
    const size_t row_size = 1 + 3 * size_t(picture.width());
    uint8_t* out = scratch.filtered.data();
    for (int32_t i = 0; i < strip.rows; ++i)
        filter_row(picture.row(strip.first_row + i), picture.width(), sub, out + i * row_size);
    const size_t n = row_size * size_t(strip.rows);
    std::memset(scratch.counts, 0, sizeof scratch.counts);
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (unsigned t = 0; t < 4; ++t)
            ++scratch.counts[t][out[i + t]];
    for (; i < n; ++i)
        ++scratch.counts[0][out[i]];
    for (unsigned t = 1; t < 4; ++t)
        for (unsigned b = 0; b < 256; ++b)
            scratch.counts[0][b] += scratch.counts[t][b];
    strip.adler = adler32_z(1, out, n);
    return n;
}

// Where each strip's IDAT chunk ends in the file, once known: a strip is
// written as soon as those before it have their sizes, which they know long
// before they are written. A mutex and a condition variable, not
// std::atomic's wait: without futexes (Windows builds) GCC 12's atomic wait
// can miss a notification, and the encoder then waited for ever.
class StripEnds {
  public:
    explicit StripEnds(size_t strips) : ends_(strips, -1) {}
    int64_t wait(size_t strip) {
        std::unique_lock lock(mutex_);
        known_.wait(lock, [&] { return ends_[strip] >= 0; });
        return ends_[strip];
    }
    void set(size_t strip, int64_t end) {
        {
            const std::lock_guard lock(mutex_);
            ends_[strip] = end;
        }
        known_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable known_;
    std::vector<int64_t> ends_;
};

} // namespace

std::optional<size_t> encode_png(const Picture& picture,
                                 const std::function<uint8_t*(size_t bound)>& reserve,
                                 const PngOptions& options) {
    const int32_t width = picture.width();
    const int32_t height = picture.height();
    // A scanline must fit a strip, and the file's offsets 63 bits.
    if (width <= 0 || height <= 0 || width > (1 << 28))
        throw std::length_error("no PNG for a picture of this size");
    auto stopped = [&] { return options.stop != nullptr && options.stop->load(); };
    if (stopped())
        return std::nullopt;
    const bool sub = options.compression == PngCompression::huffman;

    const size_t row_size = 1 + 3 * size_t(width);
    const int32_t strip_rows =
        int32_t(std::clamp<size_t>(options.strip_bytes / row_size, 1, size_t(height)));
    std::vector<Strip> strips;
    for (int32_t y = 0; y < height; y += strip_rows) {
        Strip& strip = strips.emplace_back();
        strip.first_row = y;
        strip.rows = std::min(strip_rows, height - y);
    }

    uint8_t header[13];
    put_big_endian_32(header, uint32_t(width));
    put_big_endian_32(header + 4, uint32_t(height));
    header[8] = 8;                               // bits a channel
    header[9] = 2;                               // colour type: RGB
    header[10] = 0;                              // deflate
    header[11] = 0;                              // adaptive filtering
    header[12] = 0;                              // not interlaced
    const uint8_t zlib_header[2] = {0x78, 0x01}; // deflate, 32 KiB window, fastest
    Bytes head(png_signature, png_signature + sizeof png_signature);
    auto append = [](Bytes& to, const Bytes& bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    };
    append(head, chunk("IHDR", header, sizeof header));
    if (const ColourProfile& icc = picture.colour_profile(); icc != nullptr && !icc->empty()) {
        const Bytes data = iccp_data(*icc);
        append(head, chunk("iCCP", data.data(), data.size()));
    }
    if (options.exif != nullptr && !options.exif->empty())
        append(head, chunk("eXIf", options.exif->data(), options.exif->size()));
    append(head, chunk("IDAT", zlib_header, sizeof zlib_header));
    // The stream's end and checksum, and the file's end.
    constexpr size_t tail_size = 12 + sizeof end_of_stream + 4 + 12;

    size_t bound = head.size() + tail_size;
    for (const Strip& strip : strips)
        bound += 12 + literal_block_bound(row_size * size_t(strip.rows));
    uint8_t* const out = reserve(bound);
    if (out == nullptr)
        throw std::bad_alloc();
    std::memcpy(out, head.data(), head.size());

    // Workers take strips in order; the first failure stops them all. A
    // strip once taken is always placed, since those after it wait for it.
    StripEnds ends(strips.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto work = [&] {
        try {
            Scratch scratch(row_size * size_t(strip_rows));
            for (size_t i; !failed.load() && !stopped() && (i = next++) < strips.size();) {
                const size_t n = filter_strip(picture, strips[i], sub, scratch);
                const LiteralBlock block(scratch.counts[0], !sub);
                const int64_t start = i == 0 ? int64_t(head.size()) : ends.wait(i - 1);
                ends.set(i, start + 12 + int64_t(block.size()));
                block.write(scratch.filtered.data(), n, out + start + 8);
                seal_png_chunk(out + start, "IDAT", block.size());
            }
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
    if (stopped() || next.load() < strips.size())
        return std::nullopt;

    uLong adler = 1;
    for (const Strip& strip : strips)
        adler = adler32_combine(adler, strip.adler, z_off_t(row_size * size_t(strip.rows)));
    uint8_t stream_end[sizeof end_of_stream + 4];
    std::memcpy(stream_end, end_of_stream, sizeof end_of_stream);
    put_big_endian_32(stream_end + sizeof end_of_stream, uint32_t(adler));
    Bytes tail = chunk("IDAT", stream_end, sizeof stream_end);
    append(tail, chunk("IEND", nullptr, 0));
    const size_t at = size_t(ends.wait(strips.size() - 1));
    std::memcpy(out + at, tail.data(), tail.size());
    return at + tail.size();
}

std::vector<uint8_t> png_file_bytes(const Picture& picture, const PngOptions& options) {
    std::vector<uint8_t> bytes;
    const std::optional<size_t> size = encode_png(
        picture,
        [&](size_t bound) {
            bytes.resize(bound);
            return bytes.data();
        },
        options);
    bytes.resize(size.value_or(0));
    return bytes;
}

} // namespace duskline
