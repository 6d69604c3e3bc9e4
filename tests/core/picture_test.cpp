#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <new>
#include <thread>
#include <vector>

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

TEST(Picture, ColourProfileTravelsWithEveryCopy) {
    EXPECT_EQ(Picture(2, 2).colour_profile(), nullptr); // none unless given
    Picture a(3, 2);
    const auto profile =
        std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    a.set_colour_profile(profile);
    Picture b = a;
    b.set_pixel(0, 0, 0x102030); // b takes its own pixels, and keeps the profile
    EXPECT_FALSE(b.shares_storage_with(a));
    EXPECT_EQ(b.colour_profile(), profile);
    EXPECT_EQ(a.colour_profile(), profile);
    Picture c = b;
    c.set_colour_profile(nullptr);
    EXPECT_EQ(b.colour_profile(), profile);
    EXPECT_TRUE(c == b); // equality is about the stored colours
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

TEST(PixelStorage, LargeBuffersLieOnHugePagesAndAreRecycledForTheSameSize) {
    duskline::release_kept_pixels();
    const int32_t width = 2048, height = 2048; // 16 MiB: a large buffer
    EXPECT_TRUE(duskline::uses_huge_pages(size_t(width) * height));
    EXPECT_FALSE(duskline::uses_huge_pages(1000));
    const uint32_t* first;
    {
        Picture a(width, height);
        first = a.row(0);
#if defined(__linux__)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (uintptr_t(2) << 20), 0u);
#endif
        a.set_pixel(5, 5, 0x0A0B0C);
    }
    EXPECT_EQ(duskline::kept_pixel_buffers(), 1u);
    Picture b(width, height);
    EXPECT_EQ(b.row(0), first);
    EXPECT_EQ(b.pixel(5, 5), 0u); // a recycled buffer still starts black
    EXPECT_EQ(duskline::kept_pixel_buffers(), 0u);

    { Picture c(width, height); }
    Picture other(width, height / 2); // another size drops what was kept
    EXPECT_EQ(duskline::kept_pixel_buffers(), 0u);

    Picture unset = Picture::uninitialised(width, 3);
    EXPECT_EQ(unset.width(), width);
    EXPECT_EQ(unset.height(), 3);
}

TEST(PixelStorage, PreparedBuffersArriveInTheBackground) {
    duskline::release_kept_pixels();
    duskline::prepare_pixels(size_t(1) << 21);
    for (int i = 0; i < 500 && duskline::kept_pixel_buffers() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(duskline::kept_pixel_buffers(), 2u);
    duskline::prepare_pixels(100); // small pictures need no preparing
    duskline::release_kept_pixels();
    EXPECT_EQ(duskline::kept_pixel_buffers(), 0u);
}

TEST(PixelStorage, PreparingAgainWhileAPreparationRunsGoesOn) {
    // Two pastes in a row: the first paste's buffers (64 MiB each) are still
    // being written when the second asks for its own.
    duskline::release_kept_pixels();
    std::promise<void> prepared;
    std::future<void> done = prepared.get_future();
    std::thread([&prepared] {
        duskline::prepare_pixels(size_t(1) << 24);
        duskline::prepare_pixels((size_t(1) << 24) + 1);
        prepared.set_value();
    }).detach();
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the second preparation waits for ever for the first";
        std::_Exit(1); // the threads hold the buffers' lock: nothing else can run
    }
    duskline::release_kept_pixels();
    EXPECT_EQ(duskline::kept_pixel_buffers(), 0u);
}

TEST(PixelStorage, InjectedFailureThrowsUntilTurnedOff) {
    duskline::fail_pixel_allocations_after(1);
    EXPECT_NO_THROW(Picture(3, 3));
    EXPECT_THROW(Picture(3, 3), std::bad_alloc);
    EXPECT_THROW(Picture(3000, 3000), std::bad_alloc);
    duskline::fail_pixel_allocations_after(-1);
    EXPECT_NO_THROW(Picture(3, 3));
}
