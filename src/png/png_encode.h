// A picture as a PNG file, encoded for the clipboard.
//
// What counts on a local clipboard is the time until the receiving program
// holds the pixels: encoding, the transfer through the display server, and
// the receiver's decoding together. Photographs hardly repeat, so searching
// for matches (what zlib's levels spend their time on) shrinks them little;
// filtering each row by its left neighbour ("Sub") and Huffman coding alone
// gives a file as small as fast deflate's at several times its speed, and
// the transfer of the smaller file more than pays for the coding.
//
// The file is 8-bit RGB, not interlaced, and carries the picture's colour
// profile, when it has one, in an iCCP chunk. The rows are cut into strips that
// are compressed on several threads at once: each strip ends in a sync
// flush, so the strips' raw deflate streams join into one zlib stream (the
// checksum combined from the strips'), and each strip is its own IDAT chunk.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "picture.h"

namespace duskline {

enum class PngCompression {
    huffman, // Sub filter, Huffman coding only: what the clipboard uses
    stored,  // no compression at all (for measuring against)
};

struct PngOptions {
    PngCompression compression = PngCompression::huffman;
    unsigned threads = 0; // 0: one for each processor, at most eight
    // Set from another thread to give up; the encoder then returns false soon.
    const std::atomic<bool>* stop = nullptr;
};

// Encodes picture (not empty) and writes the file into the memory that
// reserve(size) returns for exactly size bytes. Returns false, without
// calling reserve, when stopped. Throws std::bad_alloc when memory runs out
// (also when reserve returns null) and std::length_error for a picture too
// wide for PNG rows.
bool encode_png(const Picture& picture, const std::function<uint8_t*(size_t size)>& reserve,
                const PngOptions& options = {});

} // namespace duskline
