// A camera's orientation tag put into a JPEG, as cameras and phones write
// them: an EXIF segment holding the one tag (Orientation, 1 to 8) after the
// JFIF header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace duskline {

inline std::vector<uint8_t> with_orientation_tag(std::vector<uint8_t> jpeg, int orientation) {
    if (jpeg.size() < 6)
        return jpeg;
    // APP1: "Exif\0\0", then a big-endian TIFF header and one directory of
    // one entry: tag 0x0112, type SHORT, count 1, the value, no next directory.
    const uint8_t segment[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                               'M',  'M',  0,    0x2A, 0,   0,   0,   8,   0, 1,
                               0x01, 0x12, 0,    3,    0,   0,   0,   1,   0, uint8_t(orientation),
                               0,    0,    0,    0,    0,   0};
    // After SOI and, when the encoder wrote one, the JFIF APP0 segment.
    size_t at = 2;
    if (jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        at += 2 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), std::begin(segment), std::end(segment));
    return jpeg;
}

} // namespace duskline
