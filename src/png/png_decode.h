// PNG files decoded without a toolkit, for the case that pasting a
// photograph meets nearly always: 8-bit RGB, not interlaced, no transparency
// chunk. Every other kind of PNG is left to a general decoder.
//
// The zlib stream is inflated whole by libdeflate (zlib_inflate.h), straight
// from the file's data when it lies in one IDAT chunk, else from the chunks'
// data joined in a buffer that is kept for the next file. The filtered rows
// ((3W + 1) x H bytes) are inflated into the tail of the picture's own
// 4WH-byte buffer and unfiltered front to back into its pixels: output row y
// ends at 4W(y + 1), which never passes the start of filtered row y + 1, so
// the pixels cost one picture-sized buffer and no conversion pass.
//
// A file is read as libpng reads it, up to the end of its IDAT chunks: the
// CRCs of the critical chunks there are checked (a damaged one makes the file
// unreadable), those of ancillary chunks are not, and the stream's Adler-32
// checksum is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "picture.h"

namespace duskline {

struct PngSize {
    uint32_t width;  // 1 .. 2^31 - 1
    uint32_t height; // 1 .. 2^31 - 1
};

// The size that the header of a PNG file states, of whatever kind; nullopt
// when data does not begin with a PNG signature and a well-formed IHDR chunk.
std::optional<PngSize> png_size(const uint8_t* data, size_t size);

enum class PngDecoding {
    decoded,
    not_taken,  // not a PNG of the kind decoded here: another decoder's turn
    unreadable, // of that kind, but broken: truncated, bad data, bad checksum
};

// Decodes data into out. The caller checks the stated size (png_size) first:
// the picture is allocated at that size, and std::bad_alloc is thrown when the
// memory is not there. When out already has the stated size, its own memory
// is decoded into (writing it, so nobody else should hold it); otherwise out
// is replaced. On not_taken out is as it was; on unreadable its pixels are
// unspecified. Never reads outside data, whatever it holds.
PngDecoding decode_png(const uint8_t* data, size_t size, Picture& out);

} // namespace duskline
