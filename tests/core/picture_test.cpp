#include <cstdint>

#include <gtest/gtest.h>

#include "picture.h"
#include "pixel_storage.h"

using duskline::Picture;

TEST(Picture, CopiesAreIndependentValues) {
    Picture a(3, 2);
    a.set_pixel(1, 1, 0x123456);
    Picture b = a;
    EXPECT_TRUE(b.shares_storage_with(a)); // O(1) until someone writes
    b.set_pixel(1, 1, 0x654321);
    EXPECT_FALSE(b.shares_storage_with(a));
    EXPECT_EQ(a.pixel(1, 1), 0x123456u);
    EXPECT_EQ(b.pixel(1, 1), 0x654321u);

    Picture c = a;
    c.mutable_row(0)[2] = 0xABCDEF;
    EXPECT_EQ(a.pixel(2, 0), 0u);
    EXPECT_EQ(c.pixel(2, 0), 0xABCDEFu);
}

TEST(Picture, AccessOutsideHasNoEffectAndReadsZero) {
    Picture a(2, 2);
    const Picture before = a;
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, INT32_MAX}}) {
        a.set_pixel(x, y, 0xFFFFFF);
        EXPECT_EQ(a.pixel(x, y), 0u);
    }
    EXPECT_TRUE(a == before);
    EXPECT_TRUE(a.shares_storage_with(before)); // not even detached
    EXPECT_TRUE(Picture(-5, 3).empty());
    EXPECT_EQ(Picture(0, 7).height(), 0);
}

TEST(Picture, EqualityIgnoresTheTopByte) {
    Picture a(2, 1), b(2, 1);
    a.set_pixel(0, 0, 0xFF102030);
    b.set_pixel(0, 0, 0x00102030);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.pixel(0, 0), 0x102030u);
    b.set_pixel(1, 0, 1);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(Picture(2, 1) == Picture(1, 2));
}

TEST(Picture, CopyRowsTakesJustThoseRows) {
    Picture source(2, 4), target(2, 4);
    for (int y = 0; y < 4; ++y)
        source.set_pixel(0, y, 10 + y);
    target.copy_rows_from(source, 1, 2);
    EXPECT_EQ(target.pixel(0, 0), 0u);
    EXPECT_EQ(target.pixel(0, 1), 11u);
    EXPECT_EQ(target.pixel(0, 2), 12u);
    EXPECT_EQ(target.pixel(0, 3), 0u);
    target.copy_rows_from(source, 3, 100); // clipped at the bottom
    EXPECT_EQ(target.pixel(0, 3), 13u);
    target.copy_rows_from(Picture(3, 4), 0, 4); // another size: nothing
    EXPECT_EQ(target.pixel(0, 1), 11u);
}

TEST(PixelStorage, LargePicturesLieOnHugePageBoundaries) {
    const int32_t width = 2048, height = 1024; // 8 MiB
    Picture a(width, height);
#if defined(__linux__)
    EXPECT_TRUE(duskline::uses_huge_pages(size_t(width) * height));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.row(0)) % (uintptr_t(2) << 20), 0u);
#endif
    EXPECT_EQ(a.pixel(width - 1, height - 1), 0u); // a fresh picture is black
    Picture b = a;
    b.set_pixel(width - 1, height - 1, 0x0A0B0C); // the copy on write goes to another buffer
    EXPECT_EQ(a.pixel(width - 1, height - 1), 0u);
    EXPECT_FALSE(duskline::uses_huge_pages(1000));

    Picture unset = Picture::uninitialised(width, 3);
    EXPECT_EQ(unset.width(), width);
    EXPECT_EQ(unset.height(), 3);
}
