#include "png_decode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "png_chunks.h"
#include "zlib_inflate.h"

namespace duskline {
namespace {

// Deflate codes at most 258 bytes in two bits (a one-bit length code and a
// one-bit distance code), so a stream of n bytes holds at most 1032 n.
constexpr uint64_t deflate_largest_ratio = 1032;

bool is_letter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Where a file's pixels are: the zlib stream, cut into the data of the IDAT
// chunks that follow one another from the first.
struct Layout {
    PngSize size{};
    std::vector<PngChunk> idat;
    uint64_t compressed = 0;
};

// Reads the chunks of a file as libpng reads them: up to the end of the IDAT
// chunks, never further (what follows cannot change the pixels). Returns
// decoded when the file is of the kind decoded here and layout holds its
// stream; nothing is checked of the stream itself yet, nor the IDAT chunks'
// CRCs.
PngDecoding read_layout(const uint8_t* data, size_t size, Layout& layout) {
    const std::optional<PngSize> stated = png_size(data, size);
    if (!stated)
        return PngDecoding::not_taken;
    const uint8_t* header = data + 16;
    // 8 bits a channel, RGB, deflate, adaptive filtering, not interlaced.
    if (header[8] != 8 || header[9] != 2 || header[10] != 0 || header[11] != 0 || header[12] != 0)
        return PngDecoding::not_taken;
    layout.size = *stated;

    PngChunkReader chunks(data, size);
    while (const std::optional<PngChunk> chunk = chunks.next()) {
        const bool idat = chunk->is("IDAT");
        if (!idat && !layout.idat.empty())
            break; // the pixel data has ended
        if (!std::all_of(chunk->type, chunk->type + 4, is_letter))
            return PngDecoding::unreadable;
        if (idat) {
            layout.idat.push_back(*chunk);
            layout.compressed += chunk->length;
            continue;
        }
        if (chunk->is("IEND"))
            break;
        // Transparency, and critical chunks unknown here, need another
        // decoder; the header (first) and a palette, which only suggests
        // colours for RGB, are known. A damaged critical chunk makes the
        // file unreadable, as for libpng; ancillary ones are passed over
        // unread, their CRCs unchecked.
        if (chunk->is("tRNS"))
            return PngDecoding::not_taken;
        if (chunk->critical()) {
            if (chunk->offset != sizeof png_signature && !chunk->is("PLTE"))
                return PngDecoding::not_taken;
            if (!chunk->crc_holds())
                return PngDecoding::unreadable;
        }
    }
    const uint64_t filtered = (3 * uint64_t(stated->width) + 1) * stated->height;
    if (layout.compressed < filtered / deflate_largest_ratio)
        return PngDecoding::unreadable; // far too little data for the rows
    return PngDecoding::decoded;
}

// The IDAT chunks' data joined into one stream, when there are several. The
// memory is kept from one decoding to the next: freshly mapped memory the
// size of a photograph's stream costs more to fill than the inflating that
// reads it. A decoding while another holds it takes memory of its own.
class JoinedStream {
  public:
    explicit JoinedStream(const std::vector<PngChunk>& idat)
        : lock_(kept().mutex, std::try_to_lock) {
        size_t size = 0;
        for (const PngChunk& chunk : idat)
            size += chunk.length;
        Buffer& buffer = lock_.owns_lock() ? kept().buffer : own_;
        if (buffer.capacity < size) {
            buffer.bytes.reset(); // the old one first: both at once may not fit
            buffer.capacity = 0;
            buffer.bytes.reset(new uint8_t[size]);
            buffer.capacity = size;
        }
        uint8_t* out = buffer.bytes.get();
        for (const PngChunk& chunk : idat) {
            std::memcpy(out, chunk.data, chunk.length);
            out += chunk.length;
        }
        data_ = buffer.bytes.get();
        size_ = size;
    }

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    struct Buffer {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
    };
    struct Kept {
        std::mutex mutex;
        Buffer buffer;
    };
    static Kept& kept() {
        static Kept k;
        return k;
    }

    std::unique_lock<std::mutex> lock_;
    Buffer own_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Whether the CRCs hold of the IDAT chunks that hold the stream's first
// taken bytes: libpng reads (and checks) those, and none after them.
bool stream_chunks_intact(const std::vector<PngChunk>& idat, size_t taken) {
    for (size_t i = 0, at = 0; i < idat.size() && at < taken; at += idat[i++].length)
        if (!idat[i].crc_holds())
            return false;
    return true;
}

// The PNG predictors: a is the byte to the left, b the one above, c the one
// above and to the left (0 outside the picture).
enum Filter : uint8_t { none, sub, up, average, paeth };

template <Filter filter> uint32_t predicted(uint32_t a, uint32_t b, uint32_t c) {
    if constexpr (filter == none)
        return 0;
    else if constexpr (filter == sub)
        return a;
    else if constexpr (filter == up)
        return b;
    else if constexpr (filter == average)
        return (a + b) >> 1;
    else {
        const int pa = std::abs(int(b) - int(c));
        const int pb = std::abs(int(a) - int(c));
        const int pc = std::abs(int(a) + int(b) - 2 * int(c));
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
}

// One row of RGB bytes, unfiltered into pixels; prior is the row above.
template <Filter filter>
void unfilter_row(const uint8_t* __restrict in, const uint32_t* __restrict prior,
                  uint32_t* __restrict out, size_t width) {
    uint32_t r = 0, g = 0, b = 0;          // the pixel to the left
    uint32_t r_up = 0, g_up = 0, b_up = 0; // the one above it
    for (size_t x = 0; x < width; ++x) {
        const uint32_t above = prior[x];
        const uint32_t r_above = above & 0xFF, g_above = (above >> 8) & 0xFF,
                       b_above = (above >> 16) & 0xFF;
        r = (in[3 * x] + predicted<filter>(r, r_above, r_up)) & 0xFF;
        g = (in[3 * x + 1] + predicted<filter>(g, g_above, g_up)) & 0xFF;
        b = (in[3 * x + 2] + predicted<filter>(b, b_above, b_up)) & 0xFF;
        r_up = r_above;
        g_up = g_above;
        b_up = b_above;
        out[x] = r | g << 8 | b << 16;
    }
}

// Turns the filtered rows, inflated into the tail of the pixel buffer, into
// pixels, row after row; false for an unknown filter type.
bool unfilter(uint32_t* pixels, size_t width, size_t height, const uint8_t* rows) {
    const size_t row_bytes = 3 * width + 1;
    const std::vector<uint32_t> zero_row(width);
    std::vector<uint8_t> overlap_row;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + y * row_bytes;
        const uint8_t* in = row + 1;
        uint32_t* out = pixels + y * width;
        // The last few rows' pixels reach into their own filtered bytes.
        if (reinterpret_cast<const uint8_t*>(out + width) > in) {
            overlap_row.assign(in, in + 3 * width);
            in = overlap_row.data();
        }
        const uint32_t* prior = y > 0 ? out - width : zero_row.data();
        switch (row[0]) {
        case none:
            unfilter_row<none>(in, prior, out, width);
            break;
        case sub:
            unfilter_row<sub>(in, prior, out, width);
            break;
        case up:
            unfilter_row<up>(in, prior, out, width);
            break;
        case average:
            unfilter_row<average>(in, prior, out, width);
            break;
        case paeth:
            unfilter_row<paeth>(in, prior, out, width);
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<PngSize> png_size(const uint8_t* data, size_t size) {
    if (size < 33 || !has_png_signature(data, size) || big_endian_32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t width = big_endian_32(data + 16);
    const uint32_t height = big_endian_32(data + 20);
    if (width == 0 || height == 0 || width > largest_png_length || height > largest_png_length)
        return std::nullopt;
    return PngSize{width, height};
}

PngDecoding decode_png(const uint8_t* data, size_t size, Picture& out) {
    Layout layout;
    const PngDecoding taken = read_layout(data, size, layout);
    if (taken != PngDecoding::decoded)
        return taken;
    const auto width = int32_t(layout.size.width);
    const auto height = int32_t(layout.size.height);
    if (out.width() != width || out.height() != height)
        out = Picture::uninitialised(width, height);
    uint32_t* pixels = out.mutable_row(0);
    const size_t filtered = (3 * size_t(width) + 1) * size_t(height);
    uint8_t* rows =
        reinterpret_cast<uint8_t*>(pixels) + 4 * size_t(width) * size_t(height) - filtered;

    std::optional<size_t> stream_size;
    if (layout.idat.size() == 1) {
        stream_size =
            inflate_zlib_stream(layout.idat[0].data, layout.idat[0].length, rows, filtered);
    } else {
        const JoinedStream stream(layout.idat);
        stream_size = inflate_zlib_stream(stream.data(), stream.size(), rows, filtered);
    }
    if (!stream_size || !stream_chunks_intact(layout.idat, *stream_size) ||
        !unfilter(pixels, size_t(width), size_t(height), rows))
        return PngDecoding::unreadable;
    return PngDecoding::decoded;
}

} // namespace duskline
