// A picture as a PNG file, encoded for the clipboard.
//
// What counts on a local clipboard is the time until the receiving program
// holds the pixels: encoding, the transfer through the display server, and
// the receiver's decoding together. Photographs hardly repeat, so searching
// for matches (what zlib's levels spend their time on) shrinks them little;
// filtering each row by its left neighbour ("Sub") and Huffman coding alone
// (literal_deflate.h) gives a file as small as fast deflate's at several
// times its speed, and the transfer of the smaller file more than pays for
// the coding.
//
// The file is 8-bit RGB, not interlaced, and carries the picture's colour
// profile, when it has one, in an iCCP chunk. The rows are cut into strips
// that are encoded on several threads at once, each into its own IDAT chunk,
// written straight into its place in the file: a strip's size is known once
// its bytes are counted, before they are coded. The strips' checksums are
// combined into the stream's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "picture.h"

namespace duskline {

enum class PngCompression {
    huffman, // Sub filter, Huffman coding only: what the clipboard uses
    stored,  // no compression at all (for measuring against)
};

struct PngOptions {
    PngCompression compression = PngCompression::huffman;
    unsigned threads = 0; // 0: one for each processor, at most eight
    // About this many bytes of filtered rows to a strip: they stay in the
    // processor's cache from being counted to being coded, there are enough
    // strips to keep every thread busy to the end, and each strip's code fits
    // its own part of the picture. (Tests take small strips, to hand over
    // from thread to thread often.)
    size_t strip_bytes = size_t(1) << 20;
    // EXIF data to carry in an eXIf chunk (a file saved from a photograph);
    // none when null.
    const std::vector<uint8_t>* exif = nullptr;
    // Set from another thread to give up; the encoder then returns false soon.
    const std::atomic<bool>* stop = nullptr;
};

// Encodes picture (not empty) into the memory that reserve(bound) returns
// for bound bytes, the most the file can take, and returns the file's size.
// Only the file's bytes are written: memory past them is never touched.
// Returns nothing when stopped, and calls no reserve when stopped before it
// begins. Throws std::bad_alloc when memory runs out (also when reserve
// returns null) and std::length_error for a picture too wide for PNG rows.
std::optional<size_t> encode_png(const Picture& picture,
                                 const std::function<uint8_t*(size_t bound)>& reserve,
                                 const PngOptions& options = {});

// The same, into bytes of their own; empty when stopped.
std::vector<uint8_t> png_file_bytes(const Picture& picture, const PngOptions& options = {});

} // namespace duskline
