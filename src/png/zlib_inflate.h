// The two things PNG files need of a deflate library beside our own encoder:
// a whole zlib stream inflated at once, and the CRC-32 of chunks. Built on
// libdeflate, on Windows too: it inflates a whole stream in memory much
// faster than zlib, which works through a window of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace duskline {

// Inflates the zlib stream at the start of in[0 .. in_size) into out, which
// it must fill exactly, and returns how many bytes of in the stream took;
// nothing unless the stream is whole and valid, its Adler-32 checksum holds
// and it inflates to out_size bytes, neither fewer nor more. Whatever in
// holds, nothing outside in is read and nothing outside out written.
// Throws std::bad_alloc when memory runs out.
std::optional<size_t> inflate_zlib_stream(const uint8_t* in, size_t in_size, uint8_t* out,
                                          size_t out_size);

// The CRC-32 of size bytes at data (that of PNG chunks and zlib's crc32),
// continued from crc, the CRC of what came before them (0 for nothing).
uint32_t crc32_of(uint32_t crc, const uint8_t* data, size_t size);

} // namespace duskline
