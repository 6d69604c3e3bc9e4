// The colour profile read from a PNG's or JPEG's bytes: PNGs written by
// libpng, JPEG segments laid out by hand; damaged profiles are dropped.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "embedded_colour_profile.h"
#include "png/libpng_in_memory.h"
#include "png/test_profile.h"

namespace duskline {
namespace {

using Bytes = std::vector<uint8_t>;

// A 2 x 1 RGB PNG by libpng, with the profile in an iCCP chunk unless empty.
Bytes png_with_profile(const Bytes& profile) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    write_into(png, out);
    png_set_IHDR(png, info, 2, 1, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!profile.empty())
        png_set_iCCP(png, info, "a wide gamut", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                     png_uint_32(profile.size()));
    png_write_info(png, info);
    uint8_t row[6] = {1, 2, 3, 4, 5, 6};
    png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG's head: SOI, one APP2 segment per part (numbered as given, of
// count), then the start of the scan, where reading stops.
Bytes jpeg_with_segments(const std::vector<std::pair<int, Bytes>>& parts, int count) {
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F'}; // SOI and a short APP0
    for (const auto& [sequence, part] : parts) {
        const size_t length = 2 + 14 + part.size();
        out.insert(out.end(), {0xFF, 0xE2, uint8_t(length >> 8), uint8_t(length)});
        const char mark[] = "ICC_PROFILE";
        out.insert(out.end(), mark, mark + 12);
        out.insert(out.end(), {uint8_t(sequence), uint8_t(count)});
        out.insert(out.end(), part.begin(), part.end());
    }
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9});
    return out;
}

Bytes slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + long(from), bytes.begin() + long(to));
}

Bytes profile_in(const Bytes& file) {
    const ColourProfile profile = embedded_colour_profile(file.data(), file.size());
    return profile != nullptr ? *profile : Bytes();
}

TEST(ColourProfile, ReadFromPngAndFromJpegSegmentsInAnyOrder) {
    const Bytes profile = test_icc_profile(1000, 3);
    EXPECT_EQ(profile_in(png_with_profile(profile)), profile);
    // Three parts, the second segment first: joined by sequence number.
    const Bytes jpeg = jpeg_with_segments({{2, slice(profile, 400, 800)},
                                           {1, slice(profile, 0, 400)},
                                           {3, slice(profile, 800, 1144)}},
                                          3);
    EXPECT_EQ(profile_in(jpeg), profile);
}

TEST(ColourProfile, NoneOrDamagedGivesNoProfile) {
    const Bytes profile = test_icc_profile(300, 9);
    const Bytes good_png = png_with_profile(profile);
    const size_t iccp = std::string(good_png.begin(), good_png.end()).find("iCCP");
    ASSERT_NE(iccp, std::string::npos);
    Bytes bad_crc = good_png;
    bad_crc[iccp + 10] ^= 1; // inside the zlib stream, so the checksum fails
    Bytes not_icc = profile;
    not_icc[36] = 'x'; // no "acsp"
    Bytes overstated = profile;
    overstated[2] += 1; // states 256 bytes more than there are

    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a PNG without one", png_with_profile({})},
        {"a PNG whose iCCP checksum fails", bad_crc},
        {"a PNG cut inside the iCCP chunk", slice(good_png, 0, iccp + 40)},
        {"a JPEG without one", jpeg_with_segments({}, 0)},
        {"a JPEG missing a segment",
         jpeg_with_segments({{1, slice(profile, 0, 100)}, {3, slice(profile, 200, 444)}}, 3)},
        {"a JPEG with a segment twice", jpeg_with_segments({{1, profile}, {1, profile}}, 1)},
        {"a JPEG cut inside a segment", slice(jpeg_with_segments({{1, profile}}, 1), 0, 100)},
        {"bytes that are no ICC profile", jpeg_with_segments({{1, not_icc}}, 1)},
        {"a profile shorter than it states", jpeg_with_segments({{1, overstated}}, 1)},
        {"neither PNG nor JPEG", Bytes{'B', 'M', 0, 0}},
        {"nothing", Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(embedded_colour_profile(c.file.data(), c.file.size()), nullptr);
    }
    // A profile longer than its header states is cut to that size.
    Bytes padded = profile;
    padded.resize(profile.size() + 20, 0xEE);
    EXPECT_EQ(profile_in(jpeg_with_segments({{1, padded}}, 1)), profile);
}

} // namespace
} // namespace duskline
