// The ICC colour profile inside an encoded picture, read from its bytes.
//
// PNG keeps the profile in an iCCP chunk (a name, a zero byte, the method 0
// and the profile as a zlib stream); JPEG in APP2 segments that begin with
// "ICC_PROFILE\0", a sequence number from 1 and the count of segments, each
// holding the next part of the profile (a profile can be larger than one
// segment's 64 KiB). Only the chunks or segments ahead of the pixel data are
// looked at, so reading the profile costs nothing beside decoding.
//
// A profile is taken only when it is whole and looks like one: the PNG
// chunk's checksum holds, every JPEG segment of the sequence is there, and
// the ICC header ("acsp" at byte 36) states a size the bytes hold. Anything
// else counts as no profile: a damaged profile is dropped, never the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture.h"

namespace duskline {

// A profile larger than this is not taken (real ones are well under 4 MiB);
// it bounds what a damaged or hostile zlib stream can make us inflate.
inline constexpr size_t largest_colour_profile = size_t(32) << 20;

// The profile that an encoded PNG or JPEG carries; null for other data and
// for a picture without one.
ColourProfile embedded_colour_profile(const uint8_t* data, size_t size);

// The profile in the data of one PNG iCCP chunk (its CRC already checked),
// for a decoder that walks the chunks itself; null when it is damaged.
ColourProfile colour_profile_from_iccp(const uint8_t* data, size_t size);

// bytes as a profile when the ICC header says they are one (cut to the size
// it states); null otherwise.
ColourProfile checked_icc_profile(std::vector<uint8_t> bytes);

} // namespace duskline
