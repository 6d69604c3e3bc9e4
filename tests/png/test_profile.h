// A made-up ICC profile that passes the header checks of the readers (ours,
// libpng's): an RGB display profile with one tag of patterned data. Its bytes
// differ with the seed, so a profile that arrives can be told from another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace duskline {

inline std::vector<uint8_t> test_icc_profile(size_t tag_size, uint8_t seed) {
    const size_t size = 144 + tag_size;
    std::vector<uint8_t> bytes(size);
    auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    };
    put(0, uint32_t(size));
    put(8, 0x02100000); // version 2.1
    std::memcpy(&bytes[12], "mntrRGB XYZ ", 12);
    std::memcpy(&bytes[36], "acsp", 4);
    put(68, 0x0000F6D6); // the D50 illuminant
    put(72, 0x00010000);
    put(76, 0x0000D32D);
    put(128, 1);                         // one tag
    std::memcpy(&bytes[132], "zzzz", 4); // a private tag
    put(136, 144);
    put(140, uint32_t(tag_size));
    for (size_t i = 0; i < tag_size; ++i)
        bytes[144 + i] = uint8_t(i * 7 + seed);
    return bytes;
}

} // namespace duskline
