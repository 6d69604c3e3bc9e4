#include "literal_deflate.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace duskline {
namespace {

constexpr unsigned longest_code = 15; // deflate's limit
constexpr unsigned symbols = 257;     // the byte values and the end of the block
constexpr unsigned end_of_block = 256;
constexpr size_t stored_most = 65535; // bytes in a stored block

// The dynamic block's head: its type, the sizes of its code tables, and
// the tables. The code lengths are sent with a plain 4-bit code for each
// length, which costs a few dozen bytes more than coding them too, against
// blocks of hundreds of kilobytes.
constexpr size_t head_bits = 3 + 5 + 5 + 4 + 19 * 3 + (symbols + 2) * 4;
// The empty stored block that brings the end of a Huffman-coded block to a
// byte boundary: its three bits of type, then up to the boundary, then its
// length and the length's complement.
constexpr size_t ending_bits = 3;
constexpr uint8_t ending_lengths[4] = {0x00, 0x00, 0xFF, 0xFF};

uint32_t reversed(uint32_t code, unsigned length) {
    uint32_t out = 0;
    for (unsigned i = 0; i < length; ++i, code >>= 1)
        out = out << 1 | (code & 1);
    return out;
}

// Code lengths of an optimal prefix code for the weights (Huffman's merging
// of the two lightest, with the leaves sorted and the merged nodes made in
// order of weight, so both wait in sorted queues). Returns the longest.
unsigned huffman_lengths(const uint64_t weights[symbols], uint8_t lengths[symbols]) {
    uint16_t leaves[symbols];
    unsigned n = 0;
    for (unsigned s = 0; s < symbols; ++s)
        if (weights[s] != 0)
            leaves[n++] = uint16_t(s);
    std::fill_n(lengths, symbols, uint8_t(0));
    if (n == 1) { // a code needs two symbols: give the lone one a partner
        lengths[leaves[0]] = 1;
        lengths[leaves[0] == 0 ? 1 : 0] = 1;
        return 1;
    }
    std::sort(leaves, leaves + n, [&](uint16_t a, uint16_t b) {
        return weights[a] != weights[b] ? weights[a] < weights[b] : a < b;
    });
    // Nodes 0..n-1 are the leaves, the merged ones follow; a parent always
    // comes after its children.
    uint64_t weight[2 * symbols];
    uint16_t parent[2 * symbols];
    for (unsigned i = 0; i < n; ++i)
        weight[i] = weights[leaves[i]];
    unsigned leaf = 0, merged = n, next = n;
    auto lightest = [&] {
        if (leaf < n && (merged == next || weight[leaf] <= weight[merged]))
            return leaf++;
        return merged++;
    };
    for (unsigned k = 0; k + 1 < n; ++k) {
        const unsigned a = lightest();
        const unsigned b = lightest();
        weight[next] = weight[a] + weight[b];
        parent[a] = parent[b] = uint16_t(next);
        ++next;
    }
    uint16_t depth[2 * symbols];
    depth[next - 1] = 0;
    for (unsigned i = next - 1; i-- > 0;)
        depth[i] = uint16_t(depth[parent[i]] + 1);
    unsigned longest = 0;
    for (unsigned i = 0; i < n; ++i) {
        longest = std::max<unsigned>(longest, depth[i]);
        lengths[leaves[i]] = uint8_t(std::min<unsigned>(depth[i], 255));
    }
    return longest;
}

// Bits go out least significant first, as deflate packs them; whole bytes
// are stored eight at a time where the block has room for that.
class BitWriter {
  public:
    BitWriter(uint8_t* out, uint8_t* end) : out_(out), end_(end) {}

    // value must fit in n bits, and at most 64 bits may be waiting.
    void put(uint64_t value, unsigned n) {
        bits_ |= value << count_;
        count_ += n;
    }
    // Writes the waiting whole bytes; at most 7 bits remain.
    void flush() {
        const unsigned whole = count_ / 8;
        if (end_ - out_ >= 8 && std::endian::native == std::endian::little)
            std::memcpy(out_, &bits_, 8);
        else
            for (unsigned i = 0; i < whole; ++i)
                out_[i] = uint8_t(bits_ >> (8 * i));
        out_ += whole;
        bits_ = whole == 8 ? 0 : bits_ >> (8 * whole);
        count_ %= 8;
    }
    void put_flushed(uint64_t value, unsigned n) {
        put(value, n);
        flush();
    }
    // Up to the next byte boundary, with zero bits; returns where it is.
    uint8_t* align() {
        flush();
        if (count_ != 0)
            put_flushed(0, 8 - count_);
        return out_;
    }

  private:
    uint8_t* out_;
    uint8_t* const end_;
    uint64_t bits_ = 0;
    unsigned count_ = 0;
};

size_t stored_size(size_t n) {
    return n + 5 * std::max<size_t>(1, (n + stored_most - 1) / stored_most);
}

} // namespace

size_t literal_block_bound(size_t n) {
    return stored_size(n);
}

LiteralBlock::LiteralBlock(const uint64_t counts[256], bool stored_only) {
    uint64_t weights[symbols];
    std::copy_n(counts, 256, weights);
    weights[end_of_block] = 1;
    // The optimal code may be longer than deflate allows: flatten the
    // weights (every used symbol keeps one) until it is not. Photographs
    // hardly ever need this.
    while (huffman_lengths(weights, lengths_) > longest_code)
        for (uint64_t& weight : weights)
            if (weight != 0)
                weight = weight / 2 | 1;

    // The canonical code for these lengths.
    unsigned of_length[longest_code + 1] = {};
    for (unsigned s = 0; s < symbols; ++s)
        ++of_length[lengths_[s]];
    of_length[0] = 0;
    uint32_t next_code[longest_code + 1] = {};
    for (unsigned length = 1, code = 0; length <= longest_code; ++length) {
        code = (code + of_length[length - 1]) << 1;
        next_code[length] = code;
    }
    size_t bits = head_bits + ending_bits;
    size_t n = 0;
    for (unsigned s = 0; s < symbols; ++s) {
        const unsigned length = lengths_[s];
        if (length != 0)
            codes_[s] = reversed(next_code[length]++, length) | length << 16;
        const uint64_t count = s == end_of_block ? 1 : counts[s];
        bits += count * length;
        if (s != end_of_block)
            n += counts[s];
    }
    huffman_size_ = (bits + 7) / 8 + sizeof ending_lengths;
    stored_size_ = stored_size(n);
    huffman_ = !stored_only && huffman_size_ <= stored_size_;
}

void LiteralBlock::write(const uint8_t* data, size_t n, uint8_t* out) const {
    if (huffman_)
        write_huffman(data, n, out);
    else
        write_stored(data, n, out);
}

void LiteralBlock::write_huffman(const uint8_t* data, size_t n, uint8_t* out) const {
    BitWriter bits(out, out + huffman_size_);
    bits.put_flushed(0 | 2 << 1, 3);    // not the last block; dynamic Huffman codes
    bits.put_flushed(symbols - 257, 5); // literal and length codes: the 257 used
    bits.put_flushed(2 - 1, 5);         // distance codes: two, never used
    bits.put_flushed(19 - 4, 4);        // code length codes: all 19
    // The lengths of the code length codes, in deflate's order: 4 bits for
    // the lengths 0 to 15, none for the repeat codes 16 to 18. With all
    // sixteen 4 bits long, the code of length L is L itself.
    static const uint8_t order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
    for (const uint8_t symbol : order)
        bits.put_flushed(symbol >= 16 ? 0 : 4, 3);
    for (unsigned s = 0; s < symbols; ++s)
        bits.put_flushed(reversed(lengths_[s], 4), 4);
    // Deflate needs at least one distance code, and a complete code of one
    // symbol has two: both 1 bit long.
    bits.put_flushed(reversed(1, 4), 4);
    bits.put_flushed(reversed(1, 4), 4);

    // Three codes of at most 15 bits join at most 7 waiting bits: 52 of 64.
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t a = codes_[data[i]];
        const uint32_t b = codes_[data[i + 1]];
        const uint32_t c = codes_[data[i + 2]];
        bits.put(a & 0xFFFF, a >> 16);
        bits.put(b & 0xFFFF, b >> 16);
        bits.put(c & 0xFFFF, c >> 16);
        bits.flush();
    }
    for (; i < n; ++i)
        bits.put_flushed(codes_[data[i]] & 0xFFFF, codes_[data[i]] >> 16);
    bits.put_flushed(codes_[end_of_block] & 0xFFFF, codes_[end_of_block] >> 16);

    bits.put_flushed(0, ending_bits); // a stored block, not the last
    std::memcpy(bits.align(), ending_lengths, sizeof ending_lengths);
}

void LiteralBlock::write_stored(const uint8_t* data, size_t n, uint8_t* out) {
    size_t done = 0;
    do {
        const size_t size = std::min(stored_most, n - done);
        *out++ = 0; // a stored block, not the last, then up to the byte boundary
        const uint8_t lengths[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(~size),
                                    uint8_t(~size >> 8)};
        std::memcpy(out, lengths, 4);
        if (size != 0)
            std::memcpy(out + 4, data + done, size);
        out += 4 + size;
        done += size;
    } while (done < n);
}

} // namespace duskline
