// A small picture behind a long deflate stream of empty blocks coded with
// the fixed code. Such a file is valid, and every reader takes it; a decoder
// that builds the fixed code anew for each block spends microseconds on
// each of its millions of blocks. This file of 64 MiB then takes minutes
// (the test's time limit, in tests/CMakeLists.txt, catches that); decoded
// as it should be, it takes moments.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "picture.h"
#include "png/png_file.h"
#include "png_decode.h"

namespace duskline {
namespace {

using namespace png_file;

TEST(PngDecode, MillionsOfEmptyFixedCodeBlocks) {
    // An empty block is ten bits, first bit lowest: 0 (not the last block),
    // 01 (fixed code: bit 1 set), then the seven zero bits of its end code.
    // Four of them fill five bytes, repeated here by doubling.
    constexpr size_t blocks_size = (size_t(64) << 20) / 5 * 5;
    Bytes stream(2 + blocks_size);
    stream[0] = 0x78;
    stream[1] = 0x01;
    uint8_t* const blocks = stream.data() + 2;
    uint64_t four_blocks = 0;
    for (int block = 0; block < 4; ++block)
        four_blocks |= uint64_t(1) << (10 * block + 1);
    for (int i = 0; i < 5; ++i)
        blocks[i] = uint8_t(four_blocks >> (8 * i));
    for (size_t done = 5; done < blocks_size; done *= 2)
        std::memcpy(blocks + done, blocks, std::min(done, blocks_size - done));
    // The last block stored: the four filtered bytes of a black 1 x 1 picture.
    const Bytes rows(4, 0);
    stream.insert(stream.end(), {0x01, 0x04, 0x00, 0xFB, 0xFF});
    stream.insert(stream.end(), rows.begin(), rows.end());
    put_u32(stream, uint32_t(adler32_z(1, rows.data(), rows.size())));

    const Bytes file = file_of({header(1, 1), chunk("IDAT", stream), chunk("IEND", {})});
    Picture picture;
    ASSERT_EQ(decode_png(file.data(), file.size(), picture), PngDecoding::decoded);
    EXPECT_EQ(picture, Picture(1, 1));
}

} // namespace
} // namespace duskline
