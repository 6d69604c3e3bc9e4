#include "png_decode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <zlib.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace duskline {
namespace {

constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t largest_length = 0x7FFFFFFFu; // of a chunk and of a side

// Deflate codes at most 258 bytes in two bits (a one-bit length code and a
// one-bit distance code), so a stream of n bytes holds at most 1032 n.
constexpr uint64_t deflate_largest_ratio = 1032;

// The unfiltering follows the inflating this many bytes at a time (and a
// window behind), while the rows are still in the cache.
constexpr size_t inflate_step = size_t(256) << 10;

// Below this many filtered bytes a second thread costs more than it saves.
constexpr size_t threaded_bytes = size_t(1) << 20;

uint32_t big_endian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool is_type(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

struct Span {
    const uint8_t* data;
    size_t size;
};

// Where a file's pixels are: the zlib stream, cut into the IDAT chunks' data.
struct Layout {
    PngSize size{};
    std::vector<Span> stream;
    uint64_t compressed = 0;
};

// Reads the chunks of a file. Returns decoded when the file is of the kind
// decoded here and layout holds its stream; nothing is checked of the stream
// itself yet. Reading stops at IEND or at a chunk that runs past the end.
PngDecoding read_layout(const uint8_t* data, size_t size, Layout& layout) {
    const std::optional<PngSize> stated = png_size(data, size);
    if (!stated)
        return PngDecoding::not_taken;
    const uint8_t* header = data + 16;
    // 8 bits a channel, RGB, deflate, adaptive filtering, not interlaced.
    if (header[8] != 8 || header[9] != 2 || header[10] != 0 || header[11] != 0 || header[12] != 0)
        return PngDecoding::not_taken;
    layout.size = *stated;

    bool stream_ended = false;
    for (size_t at = 33; size - at >= 12;) {
        const uint32_t length = big_endian(data + at);
        const uint8_t* type = data + at + 4;
        if (length > largest_length || size - at - 12 < length)
            break;
        if (is_type(type, "IEND"))
            break;
        if (is_type(type, "IDAT")) {
            if (stream_ended) // IDAT chunks must follow one another
                return PngDecoding::unreadable;
            if (length > 0)
                layout.stream.push_back({type + 4, length});
            layout.compressed += length;
        } else {
            stream_ended = !layout.stream.empty();
            // Transparency, and critical chunks unknown here, need another decoder.
            if (is_type(type, "tRNS") && layout.stream.empty())
                return PngDecoding::not_taken;
            const bool critical = (type[0] & 0x20) == 0;
            if (critical && !is_type(type, "PLTE"))
                return PngDecoding::not_taken;
        }
        at += 12 + size_t(length);
    }
    const uint64_t filtered = (3 * uint64_t(stated->width) + 1) * stated->height;
    if (layout.compressed < filtered / deflate_largest_ratio)
        return PngDecoding::unreadable; // far too little data for the rows
    return PngDecoding::decoded;
}

enum class Progress { done, broken };

// Deflate's symbols, each as a decoding table entry without its code length:
//   bits 0-5   code bits the entry consumes (so a shift by the entry itself
//              takes them)
//   bit 6      no code at all
//   bit 7      a second literal follows the first (in bits 24-31)
//   bits 8-11  extra bits that follow (a length's or a distance's), or a
//              subtable's index bits
//   bits 12-14 what it is: literal, end of block, pointer into a subtable
//   bits 16-   the literal, the length or distance before its extra bits, or
//              where the subtable begins
constexpr uint32_t length_bits = 0x3F;
constexpr uint32_t invalid_entry = 1u << 6;
constexpr uint32_t second_literal = 1u << 7;
constexpr uint32_t literal_entry = 1u << 12;
constexpr uint32_t end_of_block_entry = 1u << 13;
constexpr uint32_t subtable_entry = 1u << 14;

constexpr uint32_t entry(uint32_t value, uint32_t extra_bits, uint32_t kind = 0) {
    return value << 16 | extra_bits << 8 | kind;
}
constexpr uint32_t extra_bits_of(uint32_t e) {
    return (e >> 8) & 15;
}

constexpr unsigned longest_code = 15;
constexpr unsigned literal_symbols = 288, distance_symbols = 32, code_length_symbols = 19;

struct SymbolEntries {
    uint32_t literal[literal_symbols];
    uint32_t distance[distance_symbols];
    uint32_t code_length[code_length_symbols];
};

constexpr SymbolEntries symbol_entries() {
    constexpr uint16_t length_base[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr uint8_t length_extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    constexpr uint16_t distance_base[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    SymbolEntries s{};
    for (uint32_t i = 0; i < 256; ++i)
        s.literal[i] = entry(i, 0, literal_entry);
    s.literal[256] = entry(0, 0, end_of_block_entry);
    for (uint32_t i = 0; i < 29; ++i)
        s.literal[257 + i] = entry(length_base[i], length_extra[i]);
    s.literal[286] = s.literal[287] = invalid_entry; // in the fixed code, never used
    for (uint32_t i = 0; i < 30; ++i)
        s.distance[i] = entry(distance_base[i], i < 2 ? 0 : i / 2 - 1);
    s.distance[30] = s.distance[31] = invalid_entry;
    for (uint32_t i = 0; i < code_length_symbols; ++i)
        s.code_length[i] = entry(i, 0, literal_entry);
    return s;
}

constexpr SymbolEntries symbols = symbol_entries();

constexpr std::array<uint8_t, 256> reversed_bytes = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned b = 0; b < 8; ++b)
            table[i] |= uint8_t((i >> b & 1) << (7 - b));
    return table;
}();

// The decoding table of a canonical Huffman code: a primary table indexed by
// the next primary_bits bits of input, and for longer codes subtables of a
// fixed size behind it.
class HuffmanTable {
  public:
    // Room for every code of at most longest bits: at most one subtable a
    // symbol.
    HuffmanTable(unsigned primary_bits, unsigned symbol_count, unsigned longest)
        : primary_bits_(primary_bits),
          entries_(
              (size_t(1) << primary_bits) +
              (longest > primary_bits ? size_t(symbol_count) << (longest - primary_bits) : 0)) {}

    // Builds the table from each symbol's code length (0: not used). False
    // for lengths that make no code: over-subscribed, or incomplete (allowed
    // only for a code of a single one-bit symbol, and for no symbol at all).
    // With pairs, a primary entry whose bits hold two literal codes whole
    // gives both literals.
    bool build(const uint8_t* lengths, unsigned count, const uint32_t* symbol_entry,
               bool incomplete_allowed, bool pairs = false) {
        unsigned per_length[longest_code + 1] = {};
        for (unsigned i = 0; i < count; ++i)
            ++per_length[lengths[i]];
        per_length[0] = 0;
        int unused = 1;
        unsigned longest = 0;
        for (unsigned length = 1; length <= longest_code; ++length) {
            unused = unused * 2 - int(per_length[length]);
            if (unused < 0)
                return false;
            if (per_length[length] > 0)
                longest = length;
        }
        if (unused > 0 && longest != 0 && (longest != 1 || !incomplete_allowed))
            return false;

        const size_t primary_size = size_t(1) << primary_bits_;
        const unsigned sub_bits = longest > primary_bits_ ? longest - primary_bits_ : 0;
        // A complete code without subtables writes every entry below.
        if (unused > 0 || sub_bits > 0)
            std::fill_n(entries_.begin(), primary_size, invalid_entry);
        size_t next_subtable = primary_size;
        // Codes of each length are consecutive numbers, in symbol order.
        unsigned first_code[longest_code + 2] = {};
        for (unsigned length = 1, code = 0; length <= longest_code; ++length) {
            code = (code + per_length[length - 1]) << 1;
            first_code[length] = code;
        }
        for (unsigned symbol = 0; symbol < count; ++symbol) {
            const unsigned length = lengths[symbol];
            if (length == 0)
                continue;
            const unsigned code = first_code[length]++;
            // Deflate sends codes from their top bit.
            const unsigned reversed =
                (unsigned(reversed_bytes[code & 0xFF]) << 8 | reversed_bytes[code >> 8]) >>
                (16 - length);
            const uint32_t value = symbol_entry[symbol];
            if (length <= primary_bits_) {
                for (size_t i = reversed; i < primary_size; i += size_t(1) << length)
                    entries_[i] = value | length;
                continue;
            }
            uint32_t& pointer = entries_[reversed & (primary_size - 1)];
            if (!(pointer & subtable_entry)) {
                pointer = entry(uint32_t(next_subtable), sub_bits, subtable_entry) | primary_bits_;
                std::fill_n(entries_.begin() + long(next_subtable), size_t(1) << sub_bits,
                            invalid_entry);
                next_subtable += size_t(1) << sub_bits;
            }
            uint32_t* subtable = entries_.data() + (pointer >> 16);
            for (size_t i = reversed >> primary_bits_; i < size_t(1) << sub_bits;
                 i += size_t(1) << (length - primary_bits_))
                subtable[i] = value | (length - primary_bits_);
        }
        if (pairs)
            pair_literals();
        return true;
    }

    const uint32_t* entries() const { return entries_.data(); }
    unsigned primary_bits() const { return primary_bits_; }

  private:
    // The second code of entry i is the one at i without the first code's
    // bits, when it fits in what is left: the entry there (below i, so not
    // yet paired) is the same for whatever bits follow.
    void pair_literals() {
        for (size_t i = size_t(1) << primary_bits_; i-- > 0;) {
            const uint32_t first = entries_[i];
            if (!(first & literal_entry))
                continue;
            const uint32_t first_length = first & length_bits;
            const uint32_t second = entries_[i >> first_length];
            const uint32_t length = first_length + (second & length_bits);
            if (!(second & literal_entry) || (second & second_literal) || length > primary_bits_)
                continue;
            entries_[i] = (first & 0x00FF0000u) | (second & 0x00FF0000u) << 8 | literal_entry |
                          second_literal | length;
        }
    }

    unsigned primary_bits_;
    std::vector<uint32_t> entries_;
};

// Inflates the zlib stream, read across its chunks, into target[0 .. size).
// The whole output stays in place, so matches copy from it directly; what
// lies more than a window (32 KiB) behind the output is never read again.
class Inflater {
  public:
    static constexpr size_t window = size_t(32) << 10;

    Inflater(const std::vector<Span>& stream, uint8_t* target, size_t size)
        : spans_(stream), target_(target), size_(size),
          literals_(11, literal_symbols, longest_code),
          distances_(8, distance_symbols, longest_code), code_lengths_(7, code_length_symbols, 7) {}

    // Inflates all, calling report(produced) each time about step more bytes
    // are out; report returns false to stop. done when the stream ends with
    // exactly size bytes, its checksum then checksum().
    template <class Report> Progress run(size_t step, Report&& report) {
        if (!read_zlib_header())
            return Progress::broken;
        size_t next_report = step;
        for (bool last = false; !last;) {
            refill();
            last = take(1) != 0;
            const uint32_t type = take(2);
            bool fine = false;
            if (type == 0)
                fine = copy_stored_block() && reported(step, next_report, report);
            else if (type == 1)
                fine = use_fixed_codes() && inflate_block(step, next_report, report);
            else if (type == 2)
                fine = read_dynamic_codes() && inflate_block(step, next_report, report);
            if (!fine || stopped_)
                return Progress::broken;
        }
        drop(count_ % 8);
        uint8_t trailer[4];
        if (produced_ != size_ || !read_bytes(trailer, 4))
            return Progress::broken;
        checksum_ = big_endian(trailer);
        return Progress::done;
    }

    size_t produced() const { return produced_; }
    uint32_t checksum() const { return checksum_; }

  private:
    // --- The input: bits taken from the low end of a 64-bit buffer. ---

    // Fills the bit buffer to at least 56 bits; past the end of the stream
    // with zero bytes, counted, which are an error once taken.
    void refill() {
        if (left_ >= 8) {
            uint64_t word;
            std::memcpy(&word, next_, 8);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            const unsigned bytes = (63 - count_) >> 3;
            bits_ |= word << count_;
            next_ += bytes;
            left_ -= bytes;
            count_ += 8 * bytes;
            return;
        }
        while (count_ <= 56) {
            while (left_ == 0 && span_ < spans_.size()) {
                next_ = spans_[span_].data;
                left_ = spans_[span_++].size;
            }
            uint64_t byte = 0;
            if (left_ > 0) {
                byte = *next_++;
                --left_;
            } else {
                ++padding_;
            }
            bits_ |= byte << count_;
            count_ += 8;
        }
    }
    // Whether bits past the end of the stream were taken.
    bool overran() const { return count_ < 8 * padding_; }
    uint32_t peek(unsigned n) const { return uint32_t(bits_ & ((uint64_t(1) << n) - 1)); }
    void drop(unsigned n) {
        bits_ >>= n;
        count_ -= n;
    }
    uint32_t take(unsigned n) {
        const uint32_t value = peek(n);
        drop(n);
        return value;
    }
    // Whole bytes: first those left in the bit buffer, then the stream's.
    bool read_bytes(uint8_t* out, size_t n) {
        for (; n > 0 && count_ >= 8; --n)
            *out++ = uint8_t(take(8));
        if (overran())
            return false;
        // The bit buffer is empty now, but a refill may have left in it, above
        // its count, bits of the bytes that are about to be copied past it;
        // the next refill ORs onto them, so they must go.
        if (n > 0)
            bits_ = 0;
        while (n > 0) {
            if (left_ == 0) {
                if (span_ == spans_.size())
                    return false;
                next_ = spans_[span_].data;
                left_ = spans_[span_++].size;
                continue;
            }
            const size_t part = std::min(n, left_);
            std::memcpy(out, next_, part);
            out += part;
            next_ += part;
            left_ -= part;
            n -= part;
        }
        return true;
    }
    uint32_t decode(const HuffmanTable& table) {
        const uint32_t* entries = table.entries();
        uint32_t e = entries[peek(table.primary_bits())];
        if (e & subtable_entry) {
            drop(e & length_bits);
            e = entries[(e >> 16) + peek(extra_bits_of(e))];
        }
        drop(e & length_bits);
        return e;
    }

    // --- The zlib wrapper and the blocks. ---

    // Deflate, a window of at most 32 KiB, no preset dictionary, check bits right.
    bool read_zlib_header() {
        uint8_t header[2];
        if (!read_bytes(header, 2))
            return false;
        return (header[0] & 0x0F) == 8 && (header[0] >> 4) <= 7 && (header[1] & 0x20) == 0 &&
               (header[0] << 8 | header[1]) % 31 == 0;
    }

    bool copy_stored_block() {
        drop(count_ % 8);
        uint8_t lengths[4];
        if (!read_bytes(lengths, 4))
            return false;
        const size_t length = size_t(lengths[0] | lengths[1] << 8);
        if (size_t(lengths[2] | lengths[3] << 8) != (~length & 0xFFFF) ||
            length > size_ - produced_)
            return false;
        if (!read_bytes(target_ + produced_, length))
            return false;
        produced_ += length;
        return true;
    }

    bool use_fixed_codes() {
        uint8_t lengths[literal_symbols + distance_symbols];
        std::fill_n(lengths, 144, 8);
        std::fill_n(lengths + 144, 112, 9);
        std::fill_n(lengths + 256, 24, 7);
        std::fill_n(lengths + 280, 8, 8);
        std::fill_n(lengths + literal_symbols, distance_symbols, 5);
        return literals_.build(lengths, literal_symbols, symbols.literal, false, true) &&
               distances_.build(lengths + literal_symbols, distance_symbols, symbols.distance,
                                false);
    }

    bool read_dynamic_codes() {
        refill();
        const unsigned literal_count = take(5) + 257;
        const unsigned distance_count = take(5) + 1;
        const unsigned code_length_count = take(4) + 4;
        if (literal_count > 286 || distance_count > 30)
            return false;
        static constexpr uint8_t order[code_length_symbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
        uint8_t code_length_lengths[code_length_symbols] = {};
        for (unsigned i = 0; i < code_length_count; ++i) {
            refill();
            code_length_lengths[order[i]] = uint8_t(take(3));
        }
        if (overran() || !code_lengths_.build(code_length_lengths, code_length_symbols,
                                              symbols.code_length, false))
            return false;

        uint8_t lengths[286 + 30];
        const unsigned total = literal_count + distance_count;
        for (unsigned i = 0; i < total;) {
            refill();
            const uint32_t e = decode(code_lengths_);
            if (e & invalid_entry)
                return false;
            const uint32_t symbol = e >> 16;
            if (symbol < 16) {
                lengths[i++] = uint8_t(symbol);
                continue;
            }
            unsigned repeat;
            uint8_t value = 0;
            if (symbol == 16) {
                if (i == 0)
                    return false;
                value = lengths[i - 1];
                repeat = 3 + take(2);
            } else if (symbol == 17) {
                repeat = 3 + take(3);
            } else {
                repeat = 11 + take(7);
            }
            if (repeat > total - i)
                return false;
            std::fill_n(lengths + i, repeat, value);
            i += repeat;
        }
        if (overran() || lengths[256] == 0)
            return false;
        return literals_.build(lengths, literal_count, symbols.literal, true, true) &&
               distances_.build(lengths + literal_count, distance_count, symbols.distance, true);
    }

    // The literals and matches of one block, up to its end. The hot state
    // lives in locals while it runs: stores through a byte pointer could
    // alias the members, which would keep them out of registers.
    template <class Report> bool inflate_block(size_t step, size_t& next_report, Report& report) {
        uint8_t* const out = target_;
        const uint32_t* const literals = literals_.entries();
        const uint32_t* const distances = distances_.entries();
        const uint32_t literal_mask = (1u << literals_.primary_bits()) - 1;
        const uint32_t distance_mask = (1u << distances_.primary_bits()) - 1;
        uint64_t bits = bits_;
        unsigned count = count_;
        size_t produced = produced_;
        const uint8_t* next = next_;
        size_t left = left_;
        auto save = [&] {
            bits_ = bits;
            count_ = count;
            produced_ = produced;
            next_ = next;
            left_ = left;
        };
        auto load = [&] {
            bits = bits_;
            count = count_;
            next = next_;
            left = left_;
        };
        auto drop_bits = [&](unsigned n) {
            bits >>= n;
            count -= n;
        };
        auto take_bits = [&](unsigned n) {
            const auto value = uint32_t(bits & ((uint64_t(1) << n) - 1));
            drop_bits(n);
            return value;
        };
        auto decode_with = [&](const uint32_t* entries, uint32_t mask) {
            uint32_t e = entries[bits & mask];
            if (e & subtable_entry) {
                drop_bits(e & length_bits);
                e = entries[(e >> 16) + (bits & ((1u << extra_bits_of(e)) - 1))];
            }
            drop_bits(e & length_bits);
            return e;
        };
        for (;;) {
            // Enough bits for a length and a distance with their extra bits.
            if (count < 48) {
                if (left >= 8) {
                    uint64_t word;
                    std::memcpy(&word, next, 8);
                    if constexpr (std::endian::native == std::endian::big)
                        word = __builtin_bswap64(word);
                    const unsigned bytes = (63 - count) >> 3;
                    bits |= word << count;
                    next += bytes;
                    left -= bytes;
                    count += 8 * bytes;
                } else {
                    save();
                    refill();
                    load();
                    if (overran())
                        return false;
                }
                if (produced >= next_report) {
                    save();
                    if (!reported(step, next_report, report))
                        return false;
                }
            }
            const uint32_t e = decode_with(literals, literal_mask);
            if (e & literal_entry) {
                // One literal or two, written as two bytes either way.
                const size_t n = 1 + ((e & second_literal) != 0);
                if (size_ - produced >= 2) {
                    out[produced] = uint8_t(e >> 16);
                    out[produced + 1] = uint8_t(e >> 24);
                } else if (size_ - produced == 1 && n == 1) {
                    out[produced] = uint8_t(e >> 16);
                } else {
                    return false; // more data than the picture holds
                }
                produced += n;
                continue;
            }
            if (e & (end_of_block_entry | invalid_entry)) {
                save();
                return !(e & invalid_entry) && !overran();
            }
            const size_t length = (e >> 16) + take_bits(extra_bits_of(e));
            const uint32_t d = decode_with(distances, distance_mask);
            if (d & invalid_entry)
                return false;
            const size_t distance = (d >> 16) + take_bits(extra_bits_of(d));
            if (distance > produced || length > size_ - produced)
                return false;
            uint8_t* to = out + produced;
            const uint8_t* from = to - distance;
            if (distance >= 8 && size_ - produced >= length + 8) {
                // Eight bytes at a time, a little past the end: each word's
                // source lies wholly before its destination.
                for (size_t i = 0; i < length; i += 8)
                    std::memcpy(to + i, from + i, 8);
            } else {
                for (size_t i = 0; i < length; ++i)
                    to[i] = from[i];
            }
            produced += length;
        }
    }

    // Reports progress once a step more is out; false when told to stop.
    template <class Report> bool reported(size_t step, size_t& next_report, Report& report) {
        if (produced_ < next_report)
            return true;
        next_report = produced_ + step;
        stopped_ = !report(produced_);
        return !stopped_;
    }

    const std::vector<Span>& spans_;
    size_t span_ = 0;
    const uint8_t* next_ = nullptr;
    size_t left_ = 0; // bytes at next_ in the current span
    uint64_t bits_ = 0;
    unsigned count_ = 0; // bits in bits_
    size_t padding_ = 0; // zero bytes put in past the end of the stream
    uint8_t* target_;
    size_t size_;
    size_t produced_ = 0;
    bool stopped_ = false;
    uint32_t checksum_ = 0;
    HuffmanTable literals_, distances_, code_lengths_;
};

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
// pixels, row after row, and sums them for the zlib checksum.
class Unfilterer {
  public:
    Unfilterer(uint32_t* pixels, size_t width, const uint8_t* rows)
        : pixels_(pixels), width_(width), rows_(rows), row_bytes_(3 * width + 1), zero_row_(width),
          overlap_row_(3 * width) {}

    // Row y, once its filtered bytes are all inflated; false for an unknown
    // filter type.
    bool unfilter(size_t y) {
        const uint8_t* row = rows_ + y * row_bytes_;
        checksum_ = uint32_t(adler32_z(checksum_, row, row_bytes_));
        const uint8_t* in = row + 1;
        uint32_t* out = pixels_ + y * width_;
        // The last few rows' pixels reach into their own filtered bytes.
        if (reinterpret_cast<const uint8_t*>(out + width_) > in) {
            std::memcpy(overlap_row_.data(), in, 3 * width_);
            in = overlap_row_.data();
        }
        const uint32_t* prior = y > 0 ? out - width_ : zero_row_.data();
        switch (row[0]) {
        case none:
            unfilter_row<none>(in, prior, out, width_);
            return true;
        case sub:
            unfilter_row<sub>(in, prior, out, width_);
            return true;
        case up:
            unfilter_row<up>(in, prior, out, width_);
            return true;
        case average:
            unfilter_row<average>(in, prior, out, width_);
            return true;
        case paeth:
            unfilter_row<paeth>(in, prior, out, width_);
            return true;
        default:
            return false;
        }
    }

    uint32_t checksum() const { return checksum_; }
    size_t row_bytes() const { return row_bytes_; }

  private:
    uint32_t* pixels_;
    size_t width_;
    const uint8_t* rows_;
    size_t row_bytes_;
    std::vector<uint32_t> zero_row_;
    std::vector<uint8_t> overlap_row_;
    uint32_t checksum_ = 1; // Adler-32 of nothing
};

// How many rows may be unfiltered once produced of total filtered bytes are
// inflated: the pixels of a row reach up to the start of the next row's
// filtered bytes, and the inflating may still copy from a window behind its
// output, until it has all.
size_t rows_ready(size_t produced, size_t total, size_t row_bytes) {
    if (produced == total)
        return total / row_bytes;
    return produced > Inflater::window ? (produced - Inflater::window) / row_bytes : 0;
}

// Inflating and unfiltering on one thread, a step at a time.
Progress decode_on_one_thread(Inflater& inflater, Unfilterer& unfilterer, size_t height) {
    const size_t total = height * unfilterer.row_bytes();
    size_t rows_done = 0;
    auto unfilter_ready = [&](size_t produced) {
        for (const size_t ready = rows_ready(produced, total, unfilterer.row_bytes());
             rows_done < ready; ++rows_done)
            if (!unfilterer.unfilter(rows_done))
                return false;
        return true;
    };
    Progress progress = inflater.run(inflate_step, unfilter_ready);
    if (progress == Progress::done && (!unfilter_ready(total) || rows_done != height))
        progress = Progress::broken;
    return progress;
}

// Has the picture's memory mapped in ahead of the threads that write it, a
// piece at a time, without changing what it holds: memory never written
// before costs more on its first writing than inflating into it, and the
// unfiltering thread, waiting for rows, has the time. First the tail that
// the inflating fills, then the head.
class Prefaulter {
  public:
    Prefaulter(const uint8_t* begin, const uint8_t* tail, const uint8_t* end)
        : ranges_{{address(tail), address(end)}, {address(begin), address(tail)}} {}

    // Maps in the next piece (whole pages only); false when there is none
    // left, or the system cannot.
    bool map_next() {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
        constexpr uintptr_t piece = uintptr_t(2) << 20; // a huge page
        constexpr uintptr_t page = 4096;
        while (range_ < 2) {
            Range& range = ranges_[range_];
            const uintptr_t from = (range.next + page - 1) & ~(page - 1);
            const uintptr_t to = std::min((from & ~(piece - 1)) + piece, range.end & ~(page - 1));
            if (from >= to) {
                ++range_;
                continue;
            }
            if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0)
                break;
            range.next = to;
            return true;
        }
        range_ = 2;
#endif
        return false;
    }

  private:
    static uintptr_t address(const uint8_t* p) {
        return reinterpret_cast<uintptr_t>(p);
    }
    struct Range {
        uintptr_t next, end;
    };
    Range ranges_[2];
    int range_ = 0;
};

// Inflating on this thread while another unfilters the rows done so far.
// The unfiltering writes only where the inflating has done with, so the two
// never touch the same bytes.
Progress decode_on_two_threads(Inflater& inflater, Unfilterer& unfilterer, Prefaulter& prefaulter,
                               size_t height) {
    constexpr size_t gave_up = SIZE_MAX; // published when the inflating fails
    const size_t total = height * unfilterer.row_bytes();
    std::atomic<size_t> published{0};
    std::atomic<bool> unfiltering_failed{false};
    bool unfiltered_all = false;
    auto unfilter_rows = [&] {
        size_t ready = 0;
        for (size_t y = 0; y < height; ++y) {
            while (rows_ready(ready, total, unfilterer.row_bytes()) <= y) {
                if (!prefaulter.map_next())
                    published.wait(ready, std::memory_order_acquire);
                ready = published.load(std::memory_order_acquire);
                if (ready == gave_up)
                    return;
            }
            if (!unfilterer.unfilter(y)) {
                unfiltering_failed = true;
                return;
            }
        }
        unfiltered_all = true;
    };
    auto publish = [&published](size_t produced) {
        published.store(produced, std::memory_order_release);
        published.notify_one();
    };

    Progress progress;
    {
        std::jthread helper(unfilter_rows);
        progress = inflater.run(inflate_step, [&](size_t produced) {
            publish(produced);
            return !unfiltering_failed.load(std::memory_order_relaxed);
        });
        publish(progress == Progress::done ? total : gave_up);
    }
    if (unfiltering_failed || (progress == Progress::done && !unfiltered_all))
        return Progress::broken;
    return progress;
}

} // namespace

std::optional<PngSize> png_size(const uint8_t* data, size_t size) {
    if (size < 33 || std::memcmp(data, signature, 8) != 0 || big_endian(data + 8) != 13 ||
        !is_type(data + 12, "IHDR"))
        return std::nullopt;
    const uint32_t width = big_endian(data + 16);
    const uint32_t height = big_endian(data + 20);
    if (width == 0 || height == 0 || width > largest_length || height > largest_length)
        return std::nullopt;
    return PngSize{width, height};
}

PngDecoding decode_png(const uint8_t* data, size_t size, Picture& out,
                       const PngDecodeOptions& options) {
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

    Inflater inflater(layout.stream, rows, filtered);
    Unfilterer unfilterer(pixels, size_t(width), rows);
    const bool threaded = options.threads == 0 ? std::thread::hardware_concurrency() >= 2 &&
                                                     filtered >= threaded_bytes
                                               : options.threads >= 2;
    std::optional<Progress> progress;
    if (threaded) {
        try {
            Prefaulter prefaulter(reinterpret_cast<const uint8_t*>(pixels), rows, rows + filtered);
            progress = decode_on_two_threads(inflater, unfilterer, prefaulter, size_t(height));
        } catch (const std::system_error&) { // no thread to be had: nothing done yet
        }
    }
    if (!progress)
        progress = decode_on_one_thread(inflater, unfilterer, size_t(height));
    if (*progress != Progress::done || unfilterer.checksum() != inflater.checksum())
        return PngDecoding::unreadable;
    return PngDecoding::decoded;
}

} // namespace duskline
