// The clipboard's PNG decoder against libpng: files that libpng writes with
// every filter, every kind of deflate block and any cut into IDAT chunks
// decode to the pixels libpng reads; other kinds of PNG are left alone; and
// broken, truncated or corrupted files are refused, never misread.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "picture.h"
#include "png/encoded_png.h"
#include "png/libpng_in_memory.h"
#include "png/png_file.h"
#include "png_decode.h"
#include "png_encode.h"

namespace duskline {
namespace {

using namespace png_file;

// Smooth colour with noise, and every fourth band of rows a repeat of the one
// above it, so that deflate finds matches near and far.
Picture photograph_like(int32_t width, int32_t height) {
    Picture picture(width, height);
    uint32_t seed = uint32_t(width * 31 + height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t noise = seed >> 28;
            const int32_t source_y = (y / 8) % 4 == 3 ? y - 8 : y;
            picture.set_pixel(x, y,
                              source_y != y
                                  ? picture.pixel(x, source_y)
                                  : ((x * 3 + noise) & 0xFF) | ((y * 5 + noise) & 0xFF) << 8 |
                                        ((x + y + noise * 7) & 0xFF) << 16);
        }
    return picture;
}

struct Writing {
    int filters = PNG_ALL_FILTERS;
    int level = 6;
    int strategy = Z_DEFAULT_STRATEGY;
    size_t idat_size = 8192; // libpng's IDAT chunks hold at most this
};

Bytes written_by_libpng(const Picture& picture, const Writing& writing) {
    Bytes file;
    Bytes row(3 * size_t(picture.width()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write";
        return {};
    }
    write_into(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, writing.filters);
    png_set_compression_level(png, writing.level);
    png_set_compression_strategy(png, writing.strategy);
    png_set_compression_buffer_size(png, writing.idat_size);
    png_write_info(png, info);
    for (int32_t y = 0; y < picture.height(); ++y) {
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint32_t p = picture.pixel(x, y);
            row[3 * size_t(x)] = uint8_t(p);
            row[3 * size_t(x) + 1] = uint8_t(p >> 8);
            row[3 * size_t(x) + 2] = uint8_t(p >> 16);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct Decoded {
    PngDecoding result;
    Picture picture;
};

Decoded decoded(const Bytes& file) {
    Decoded d{PngDecoding::not_taken, Picture()};
    d.result = decode_png(file.data(), file.size(), d.picture);
    return d;
}

// A file's chunks, and its zlib stream joined from its IDAT chunks.
struct Parts {
    std::vector<Bytes> before, after; // the chunks around the IDAT chunks, IHDR first
    Bytes stream;
};

Parts parts_of(const Bytes& file) {
    Parts parts;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 |
                                uint32_t(file[at + 2]) << 8 | file[at + 3];
        const Bytes whole(file.begin() + long(at), file.begin() + long(at + 12 + length));
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            parts.stream.insert(parts.stream.end(), whole.begin() + 8, whole.end() - 4);
        else
            (parts.stream.empty() ? parts.before : parts.after).push_back(whole);
        at += 12 + length;
    }
    return parts;
}

// The file with its stream cut into IDAT chunks of the sizes in turn, the
// last size repeated; a size of 0 puts in an empty chunk.
Bytes rechunked(const Bytes& file, const std::vector<size_t>& sizes) {
    const Parts parts = parts_of(file);
    std::vector<Bytes> chunks = parts.before;
    size_t at = 0;
    for (size_t i = 0; at < parts.stream.size(); i = std::min(i + 1, sizes.size() - 1)) {
        const size_t size = std::min(sizes[i], parts.stream.size() - at);
        chunks.push_back(chunk("IDAT", Bytes(parts.stream.begin() + long(at),
                                             parts.stream.begin() + long(at + size))));
        at += size;
    }
    chunks.insert(chunks.end(), parts.after.begin(), parts.after.end());
    return file_of(chunks);
}

// The picture's rows as filtered bytes, each row with filter type none.
Bytes unfiltered_rows(const Picture& picture) {
    Bytes raw;
    for (int32_t y = 0; y < picture.height(); ++y) {
        raw.push_back(0);
        for (int32_t x = 0; x < picture.width(); ++x) {
            const uint32_t p = picture.pixel(x, y);
            raw.insert(raw.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
        }
    }
    return raw;
}

TEST(PngDecode, EveryFilterAndSizeReadsAsLibpngReadsIt) {
    const struct {
        const char* name;
        int filters;
    } filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                   {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                   {"paeth", PNG_FILTER_PAETH}, {"adaptive", PNG_ALL_FILTERS}};
    // 1 x 1 and 1 x n: every row's pixels overlap its own filtered bytes.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1},   {1, 9},    {2, 3},    {7, 5},
                                                 {33, 17}, {301, 67}, {600, 500}};
    for (const auto& [width, height] : sizes) {
        const Picture picture = photograph_like(width, height);
        for (const auto& filter : filters) {
            Writing writing;
            writing.filters = filter.filters;
            const Bytes file = written_by_libpng(picture, writing);
            const Picture expected = decoded_by_libpng(file);
            ASSERT_EQ(expected, picture);
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", " +
                         filter.name);
            const Decoded d = decoded(file);
            EXPECT_EQ(d.result, PngDecoding::decoded);
            EXPECT_EQ(d.picture, expected);
        }
    }
}

TEST(PngDecode, AnyDeflateBlocksAndAnyCutIntoChunks) {
    const Picture picture = photograph_like(123, 45);
    const struct {
        const char* name;
        int level, strategy;
        std::vector<size_t> chunk_sizes; // empty: as libpng cut them (1000 bytes)
    } cases[] = {
        {"stored blocks", 0, Z_DEFAULT_STRATEGY, {}},
        {"fixed codes", 6, Z_FIXED, {}},
        {"Huffman only", 1, Z_HUFFMAN_ONLY, {}},
        {"run lengths", 9, Z_RLE, {}},
        {"one chunk", 9, Z_DEFAULT_STRATEGY, {SIZE_MAX}},
        {"one byte a chunk", 6, Z_DEFAULT_STRATEGY, {1}},
        {"header and checksum cut", 6, Z_DEFAULT_STRATEGY, {1, 3, 2, 7, 4093}},
        {"empty chunks between", 6, Z_DEFAULT_STRATEGY, {0, 1, 0, 0, 500, 0, 2000, 0, 9}},
    };
    for (const auto& c : cases) {
        Writing writing;
        writing.level = c.level;
        writing.strategy = c.strategy;
        writing.idat_size = 1000;
        Bytes file = written_by_libpng(picture, writing);
        if (!c.chunk_sizes.empty())
            file = rechunked(file, c.chunk_sizes);
        ASSERT_EQ(decoded_by_libpng(file), picture) << c.name;
        SCOPED_TRACE(c.name);
        const Decoded d = decoded(file);
        EXPECT_EQ(d.result, PngDecoding::decoded);
        EXPECT_EQ(d.picture, picture);
    }
}

// The program's own PNG, cut into many IDAT chunks (joined before they are
// inflated), Huffman-coded and stored.
TEST(PngDecode, TheProgramsOwnPngOfNoiseComesBack) {
    for (const PngCompression compression : {PngCompression::huffman, PngCompression::stored}) {
        SCOPED_TRACE(int(compression));
        Picture noise(300, 225);
        uint32_t state = 12345;
        for (int32_t y = 0; y < noise.height(); ++y)
            for (int32_t x = 0; x < noise.width(); ++x)
                noise.set_pixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
        PngOptions options;
        options.compression = compression;
        const std::vector<uint8_t> bytes = encoded_png(noise, options);
        Picture decoded;
        ASSERT_EQ(decode_png(bytes.data(), bytes.size(), decoded), PngDecoding::decoded);
        EXPECT_TRUE(decoded == noise);
    }
}

TEST(PngDecode, StatesTheSizeOfAnyPngButTakesOnlyPlainRgb) {
    const Bytes stream = chunk("IDAT", zlib_of(Bytes(1 + 5 * 3, 0))); // one black RGB row
    const Bytes end = chunk("IEND", {});
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"grey", file_of({header(5, 1, 8, 0), stream, end})},
        {"palette", file_of({header(5, 1, 8, 3), chunk("PLTE", {1, 2, 3}), stream, end})},
        {"RGBA", file_of({header(5, 1, 8, 6), stream, end})},
        {"grey and alpha", file_of({header(5, 1, 8, 4), stream, end})},
        {"16-bit RGB", file_of({header(5, 1, 16, 2), stream, end})},
        {"interlaced", file_of({header(5, 1, 8, 2, 1), stream, end})},
        {"transparent colour",
         file_of({header(5, 1), chunk("tRNS", {0, 0, 0, 0, 0, 0}), stream, end})},
        {"unknown critical chunk", file_of({header(5, 1), chunk("ZZZZ", {}), stream, end})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PngSize> size = png_size(c.file.data(), c.file.size());
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, 5u);
        EXPECT_EQ(size->height, 1u);
        Picture out(2, 2);
        const Picture before = out;
        EXPECT_EQ(decode_png(c.file.data(), c.file.size(), out), PngDecoding::not_taken);
        EXPECT_TRUE(out.shares_storage_with(before));
    }
    // A palette that only suggests colours for an RGB file is no matter.
    const Bytes suggested = file_of({header(5, 1), chunk("PLTE", {1, 2, 3}), stream, end});
    EXPECT_EQ(decoded(suggested).result, PngDecoding::decoded);

    const Bytes good = file_of({header(5, 1), stream, end});
    const struct {
        const char* name;
        Bytes file;
    } not_png[] = {
        {"nothing", {}},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'}},
        {"header cut short", Bytes(good.begin(), good.begin() + 32)},
        {"zero width", file_of({header(0, 1), stream, end})},
        {"height of 2^31", file_of({header(5, 0x80000000u), stream, end})},
        {"IHDR not first", file_of({chunk("pHYs", Bytes(9, 0)), header(5, 1), stream, end})},
    };
    for (const auto& c : not_png) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(png_size(c.file.data(), c.file.size()).has_value());
        EXPECT_EQ(decoded(c.file).result, PngDecoding::not_taken);
    }
}

TEST(PngDecode, BrokenFilesAreUnreadable) {
    const Picture picture = photograph_like(20, 10);
    const Bytes rows = unfiltered_rows(picture);
    const Bytes stream = zlib_of(rows);
    const Bytes end = chunk("IEND", {});
    auto plain = [&](uint32_t width, uint32_t height, const Bytes& z) {
        return file_of({header(width, height), chunk("IDAT", z), end});
    };
    ASSERT_EQ(decoded(plain(20, 10, stream)).picture, picture);

    auto changed = [](Bytes bytes, size_t at, uint8_t value) {
        bytes.at(at) = value;
        return bytes;
    };
    Bytes bad_filter = rows;
    bad_filter[3 * (1 + 3 * 20)] = 5; // row 3's filter type
    Bytes checksum_cut = stream;
    checksum_cut.resize(stream.size() - 2);
    const Bytes half_stream(stream.begin(), stream.begin() + long(stream.size() / 2));
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a row more stated", plain(20, 11, stream)},
        {"a row fewer stated", plain(20, 9, stream)},
        {"a pixel more a row", plain(21, 10, stream)},
        {"a pixel less a row", plain(19, 10, stream)},
        {"unknown filter type", plain(20, 10, zlib_of(bad_filter))},
        {"zlib header check bits", plain(20, 10, changed(stream, 1, uint8_t(stream[1] ^ 1)))},
        {"zlib preset dictionary", plain(20, 10, changed(stream, 1, 0xBB))},
        {"zlib window too large", plain(20, 10, changed(stream, 0, 0x88))},
        {"not deflate", plain(20, 10, changed(stream, 0, 0x77))},
        {"checksum wrong",
         plain(20, 10, changed(stream, stream.size() - 1, uint8_t(stream.back() ^ 0x10)))},
        {"checksum cut short", plain(20, 10, checksum_cut)},
        {"stream cut short", plain(20, 10, half_stream)},
        {"no pixel data", file_of({header(20, 10), end})},
        {"chunks between the pixel data",
         file_of({header(20, 10), chunk("IDAT", half_stream), chunk("tEXt", {'a', 0, 'b'}),
                  chunk("IDAT", Bytes(stream.begin() + long(half_stream.size()), stream.end())),
                  end})},
        {"2^31 - 1 a side stated", plain(0x7FFFFFFFu, 0x7FFFFFFFu, stream)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.file).result, PngDecoding::unreadable);
    }
}

// Files whose chunks are damaged, out of place or cut, and streams that do
// not fit the rows: each is read or refused as libpng (the reader other
// programs and Qt use) reads or refuses it, but for the few marked. Only the
// chunks up to the end of the pixel data count; a damaged critical chunk
// there makes the file unreadable, a damaged ancillary one is passed over.
TEST(PngDecode, ReadOrRefusedAsLibpngDoes) {
    const Picture picture = photograph_like(5, 4);
    const Bytes rows = unfiltered_rows(picture);
    const Bytes stream = zlib_of(rows);
    const long half = long(stream.size() / 2);
    const Bytes ihdr = header(5, 4), end = chunk("IEND", {}), text = chunk("tEXt", {'a', 0, 'b'});
    const Bytes idat = chunk("IDAT", stream), empty = chunk("IDAT", {});
    const Bytes first = chunk("IDAT", Bytes(stream.begin(), stream.begin() + half));
    const Bytes second = chunk("IDAT", Bytes(stream.begin() + half, stream.end()));
    auto damaged = [](Bytes c) { // its CRC wrong
        c.back() ^= 1;
        return c;
    };
    auto with = [](Bytes bytes, std::initializer_list<uint8_t> more) {
        bytes.insert(bytes.end(), more);
        return bytes;
    };
    Bytes more_rows = rows;
    more_rows.insert(more_rows.end(), rows.begin(), rows.begin() + 16);
    const Bytes whole = file_of({ihdr, idat, end});
    enum Verdict { read, refused, refused_libpng_reads };
    const struct {
        const char* name;
        Bytes file;
        Verdict verdict;
    } cases[] = {
        {"whole", whole, read},
        {"header's CRC wrong", file_of({damaged(ihdr), idat, end}), refused},
        {"palette's CRC wrong", file_of({ihdr, damaged(chunk("PLTE", {1, 2, 3})), idat, end}),
         refused},
        {"only pixel chunk's CRC wrong", file_of({ihdr, damaged(idat), end}), refused},
        {"first pixel chunk's CRC wrong", file_of({ihdr, damaged(first), second, end}), refused},
        {"last pixel chunk's CRC wrong", file_of({ihdr, first, damaged(second), end}), refused},
        {"a pixel chunk after the stream, its CRC wrong",
         file_of({ihdr, idat, damaged(chunk("IDAT", {1, 2})), end}), read},
        {"text's CRC wrong", file_of({ihdr, damaged(text), idat, end}), read},
        {"end chunk's CRC wrong", file_of({ihdr, idat, damaged(end)}), read},
        {"chunk type not all letters", file_of({ihdr, chunk("a1bc", {}), idat, end}), refused},
        {"that after the pixels", file_of({ihdr, idat, chunk("a1bc", {}), end}), read},
        {"unknown critical chunk after the pixels", file_of({ihdr, idat, chunk("ZZZZ", {}), end}),
         read},
        {"empty pixel chunk, text, the pixels", file_of({ihdr, empty, text, idat, end}), refused},
        {"pixels, text, empty pixel chunk", file_of({ihdr, idat, text, empty, end}), read},
        {"pixels, text, more pixel data", file_of({ihdr, idat, text, chunk("IDAT", {1, 2}), end}),
         read},
        {"half the stream, the end chunk, the other half", file_of({ihdr, first, end, second}),
         refused},
        {"no end chunk", file_of({ihdr, idat}), read},
        {"end chunk cut short", Bytes(whole.begin(), whole.end() - 3), read},
        {"bytes after the end", with(whole, {1, 2, 3}), read},
        {"bytes after the stream", file_of({ihdr, chunk("IDAT", with(stream, {0, 1})), end}), read},
        {"stream's checksum wrong",
         file_of({ihdr,
                  chunk("IDAT", with(Bytes(stream.begin(), stream.end() - 1),
                                     {uint8_t(stream.back() ^ 1)})),
                  end}),
         refused},
        {"empty pixel chunk first", file_of({ihdr, empty, idat, end}), read},
        {"empty pixel chunk between", file_of({ihdr, first, empty, second, end}), read},
        // libpng leaves out what the stream holds beyond the rows; here the
        // whole stream is inflated into memory of the rows' size, which then
        // holds it not. Qt's reader (libpng) then has the file.
        {"more data than rows", file_of({ihdr, chunk("IDAT", zlib_of(more_rows)), end}),
         refused_libpng_reads},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool libpng_reads = !decoded_by_libpng(c.file).empty();
        EXPECT_EQ(libpng_reads, c.verdict == read || c.verdict == refused_libpng_reads);
        const Decoded d = decoded(c.file);
        if (c.verdict == read) {
            EXPECT_EQ(d.result, PngDecoding::decoded);
            EXPECT_EQ(d.picture, picture);
        } else {
            EXPECT_EQ(d.result, PngDecoding::unreadable);
        }
    }
}

// Deflate bits, first bit lowest, for streams no compressor writes.
class BitWriter {
  public:
    void put(uint32_t value, unsigned bits) {
        for (unsigned i = 0; i < bits; ++i)
            put_bit(value >> i & 1);
    }
    // A Huffman code goes from its top bit.
    void put_code(uint32_t code, unsigned bits) {
        for (unsigned i = bits; i-- > 0;)
            put_bit(code >> i & 1);
    }
    void align() { used_ = 8; }
    Bytes bytes() const { return bytes_; }

  private:
    void put_bit(uint32_t bit) {
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        bytes_.back() |= uint8_t(bit << used_++);
    }
    Bytes bytes_;
    unsigned used_ = 8;
};

TEST(PngDecode, BrokenDeflateIsUnreadable) {
    // A 1 x 1 picture: four filtered bytes, all 0, whose checksum follows
    // each stream as if it had inflated right.
    auto file = [](const BitWriter& deflate) {
        Bytes stream = {0x78, 0x01};
        const Bytes data = deflate.bytes();
        stream.insert(stream.end(), data.begin(), data.end());
        const Bytes zeros(4, 0);
        put_u32(stream, uint32_t(adler32_z(1, zeros.data(), zeros.size())));
        return file_of({header(1, 1), chunk("IDAT", stream), chunk("IEND", {})});
    };
    auto block = [](unsigned type) {
        BitWriter w;
        w.put(1, 1); // the last block
        w.put(type, 2);
        return w;
    };
    BitWriter good = block(1);
    for (int i = 0; i < 4; ++i)
        good.put_code(0x30, 8); // the fixed code's literal 0
    good.put_code(0, 7);        // end of block
    ASSERT_EQ(decoded(file(good)).result, PngDecoding::decoded);

    BitWriter reserved = block(3);
    BitWriter stored = block(0);
    stored.align();
    stored.put(4, 16);
    stored.put(4, 16); // should be its complement
    stored.put(0, 32);
    BitWriter code_286 = block(1);
    code_286.put_code(0xC6, 8);
    BitWriter distance_30 = block(1);
    distance_30.put_code(0x30, 8);
    distance_30.put_code(1, 7); // length 3
    distance_30.put_code(30, 5);
    BitWriter before_start = block(1);
    before_start.put_code(1, 7); // length 3
    before_start.put_code(0, 5); // distance 1, with nothing before
    BitWriter too_many_codes = block(2);
    too_many_codes.put(30, 5); // 287 literal and length codes
    too_many_codes.put(0, 5);
    too_many_codes.put(0, 4);
    // Code length codes for 16, 17, 18 and 0: 18 and 0 of one bit each.
    auto dynamic = [&](unsigned length_16, unsigned length_18, unsigned length_0) {
        BitWriter w = block(2);
        w.put(0, 5); // 257 literal and length codes
        w.put(0, 5); // 1 distance code
        w.put(0, 4); // 4 code length codes
        for (const unsigned length : {length_16, 0u, length_18, length_0})
            w.put(length, 3);
        return w;
    };
    BitWriter no_end_of_block = dynamic(0, 1, 1);
    no_end_of_block.put_code(1, 1); // 18: 11 + 127 zeros
    no_end_of_block.put(127, 7);
    no_end_of_block.put_code(1, 1); // 18: 11 + 109 zeros, 258 in all
    no_end_of_block.put(109, 7);
    BitWriter oversubscribed = dynamic(1, 1, 1);
    BitWriter repeat_first = dynamic(1, 0, 1); // 16 repeats the length before: none
    repeat_first.put_code(1, 1);
    repeat_first.put(0, 2);
    BitWriter repeat_past_end = dynamic(0, 1, 1);
    for (int i = 0; i < 3; ++i) { // 3 x 138 zeros: more than 258 lengths
        repeat_past_end.put_code(1, 1);
        repeat_past_end.put(127, 7);
    }
    const struct {
        const char* name;
        BitWriter deflate;
    } cases[] = {
        {"reserved block type", reserved},
        {"stored length and its complement disagree", stored},
        {"literal or length code 286", code_286},
        {"distance code 30", distance_30},
        {"distance before the start", before_start},
        {"more than 286 literal and length codes", too_many_codes},
        {"no end-of-block code", no_end_of_block},
        {"over-subscribed code length code", oversubscribed},
        {"length repeated before any", repeat_first},
        {"lengths repeated past the last", repeat_past_end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(file(c.deflate)).result, PngDecoding::unreadable);
    }
}

// Every cut of a file, a changed byte at every place and random damage: each
// is refused, or (where the damage misses what is read: the end chunk, an
// ancillary chunk) read as it was, and then libpng reads it too. Run under
// the sanitizers, this is also the check that nothing is read or written
// outside the buffers.
TEST(PngDecode, DamagedFilesAreRefusedOrReadRight) {
    const Picture picture = photograph_like(41, 23);
    Writing writing;
    writing.filters = PNG_ALL_FILTERS;
    writing.idat_size = 300;
    const Bytes file = written_by_libpng(picture, writing);
    auto check = [&](const Bytes& damaged) {
        const Decoded d = decoded(damaged);
        if (d.result == PngDecoding::decoded) {
            EXPECT_EQ(d.picture, picture);
            EXPECT_EQ(decoded_by_libpng(damaged), picture);
        }
        return d.result;
    };
    const size_t end_of_pixels = file.size() - 12; // IEND follows the last IDAT
    for (size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        const Bytes cut(file.begin(), file.begin() + long(size));
        const PngDecoding result = check(cut);
        if (size < end_of_pixels) {
            EXPECT_NE(result, PngDecoding::decoded);
        }
    }
    for (size_t at = 0; at < file.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at) + " changed");
        Bytes changed = file;
        changed[at] ^= 0x5A;
        check(changed);
    }
    uint32_t seed = 12345;
    auto random = [&seed](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE("random damage, round " + std::to_string(round));
        Bytes damaged = file;
        for (uint32_t n = random(4) + 1; n > 0; --n)
            damaged[random(uint32_t(damaged.size()))] = uint8_t(random(256));
        check(damaged);
    }
}

TEST(PngDecode, PictureOfTheStatedSizeIsDecodedIntoItsOwnMemory) {
    const Picture picture = photograph_like(50, 40);
    const Bytes file = written_by_libpng(picture, {});
    Picture out = Picture::uninitialised(50, 40);
    const uint32_t* memory = out.row(0);
    EXPECT_EQ(decode_png(file.data(), file.size(), out), PngDecoding::decoded);
    EXPECT_EQ(out.row(0), memory);
    EXPECT_EQ(out, picture);

    Picture other_size(3, 3);
    EXPECT_EQ(decode_png(file.data(), file.size(), other_size), PngDecoding::decoded);
    EXPECT_EQ(other_size, picture);
}

} // namespace
} // namespace duskline
