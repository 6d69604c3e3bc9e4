// Deflate blocks for data that hardly repeats: every byte a literal, coded
// with a Huffman code made for the bytes the block holds.
//
// A photograph's rows, filtered by their left neighbours, are mostly small
// differences; searching for repeated strings in them (what a deflate level
// spends its time on) finds little. Coding each byte with a code fitted to
// how often it occurs takes most of the gain at a fraction of the cost.
//
// Every block begins and ends on a byte boundary, so blocks made separately
// (on different threads) join into one deflate stream by placing them one
// after the other; the stream is ended by end_of_stream(). Each block's size
// is known before it is written, so each can be written straight into its
// place in the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duskline {

class LiteralBlock {
  public:
    // A block for the bytes counted in counts: how often each value occurs.
    // stored_only: stored blocks whatever their size (for measuring against).
    explicit LiteralBlock(const uint64_t counts[256], bool stored_only = false);

    // Bytes the block takes: a Huffman-coded block, or stored blocks when
    // those come out smaller (as for noise).
    size_t size() const { return huffman_ ? huffman_size_ : stored_size_; }
    // Writes the block of the n counted bytes into out, exactly size() bytes.
    void write(const uint8_t* data, size_t n, uint8_t* out) const;

  private:
    void write_huffman(const uint8_t* data, size_t n, uint8_t* out) const;
    static void write_stored(const uint8_t* data, size_t n, uint8_t* out);

    // Each symbol's code, bits reversed as they go out, in the low 16 bits;
    // its length above them. Symbol 256 ends the block.
    uint32_t codes_[257] = {};
    uint8_t lengths_[257] = {};
    size_t huffman_size_ = 0;
    size_t stored_size_ = 0;
    bool huffman_ = true;
};

// The most bytes a block of n bytes can take.
size_t literal_block_bound(size_t n);

// The bytes that end a deflate stream of such blocks: an empty last block.
constexpr uint8_t end_of_stream[2] = {0x03, 0x00};

} // namespace duskline
