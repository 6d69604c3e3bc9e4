#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <new>
#include <thread>
#include <utility>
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

// ---------------------------------------------------------------------------
// The storage of a window's pixel buffers.

namespace {

using duskline::PixelStorage;

constexpr size_t mib = (size_t(1) << 20) / sizeof(uint32_t); // pixels in a MiB
// Buffer sizes in pixels: three large ones (huge pages), the first of which
// takes a while to write, and a small one.
constexpr size_t big = 64 * mib, size_a = 12 * mib, size_b = 8 * mib, small = 1000;

enum class Act { allocate, release, prepare };
struct Step {
    Act act;
    size_t count;
    size_t buffers = 2; // to prepare
};

// The pixel counts of the buffers that storage keeps after the steps (and
// after the preparation they start): allocate holds a buffer of count pixels,
// release lets go of the first one held of that size, prepare prepares.
std::vector<size_t> kept_after(PixelStorage& storage, const std::vector<Step>& steps) {
    std::vector<std::pair<size_t, std::shared_ptr<uint32_t>>> held;
    for (const Step& step : steps) {
        switch (step.act) {
        case Act::allocate:
            held.emplace_back(step.count, storage.allocate(step.count));
            break;
        case Act::release: {
            const auto it = std::find_if(held.begin(), held.end(),
                                         [&](const auto& h) { return h.first == step.count; });
            EXPECT_NE(it, held.end());
            held.erase(it);
            break;
        }
        case Act::prepare:
            storage.prepare(step.count, step.buffers);
            break;
        }
    }
    storage.wait_for_preparation();
    std::vector<size_t> kept = storage.kept_sizes();
    std::sort(kept.begin(), kept.end());
    return kept;
}

} // namespace

TEST(PixelStorage, KeepsBuffersOfTheSizeInUseUpToItsSlots) {
    constexpr Act allocate = Act::allocate, release = Act::release, prepare = Act::prepare;
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<size_t> kept;
    } cases[] = {
        {"buffers let go of, up to the two slots",
         {{allocate, size_a},
          {allocate, size_a},
          {allocate, size_a},
          {release, size_a},
          {release, size_a},
          {release, size_a}},
         {size_a, size_a}},
        {"a kept buffer handed out again",
         {{allocate, size_a}, {release, size_a}, {allocate, size_a}},
         {}},
        {"another size in use: the kept ones go, and so do those of the old size let go later",
         {{allocate, size_a},
          {allocate, size_a},
          {release, size_a},
          {allocate, size_b},
          {release, size_a}},
         {}},
        {"a paste: the new picture, then the old ones go, then the run's buffers are prepared",
         {{allocate, size_a},
          {allocate, size_a},
          {allocate, size_b},
          {release, size_a},
          {release, size_a},
          {prepare, size_b}},
         {size_b, size_b}},
        {"a preparation fills the free slots",
         {{allocate, size_b}, {release, size_b}, {prepare, size_b}},
         {size_b, size_b}},
        {"a preparation of another size",
         {{allocate, size_a}, {release, size_a}, {prepare, size_b}},
         {size_b, size_b}},
        {"a picture of another size while a preparation runs, then its own preparation",
         {{prepare, big}, {allocate, size_b}, {prepare, size_b}},
         {size_b, size_b}},
        {"a picture of another size while a preparation runs, and none after",
         {{prepare, big}, {allocate, size_b}},
         {}},
        {"a picture of the size being prepared takes the buffer under way",
         {{prepare, size_a}, {allocate, size_a}},
         {size_a}},
        {"a preparation of one buffer", {{prepare, size_b, 1}}, {size_b}},
        {"a preparation of one buffer, one kept",
         {{allocate, size_b}, {release, size_b}, {prepare, size_b, 1}},
         {size_b}},
        {"a preparation of more buffers than there are slots",
         {{prepare, size_b, 3}},
         {size_b, size_b}},
        {"a preparation while the slots are full",
         {{prepare, size_b}, {prepare, size_b}},
         {size_b, size_b}},
        {"a small picture after a large one",
         {{allocate, size_a}, {release, size_a}, {prepare, small}},
         {}},
        {"small buffers are the heap's",
         {{allocate, small}, {release, small}, {prepare, small}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelStorage storage(2);
        EXPECT_EQ(kept_after(storage, c.steps), c.kept);
    }
    PixelStorage plain(0); // no slots: nothing kept, nothing prepared
    EXPECT_EQ(kept_after(plain, {{prepare, size_b}, {allocate, size_b}, {release, size_b}}),
              std::vector<size_t>{});
}

TEST(PixelStorage, PicturesTakeTheirPixelsFromTheStorageInstalled) {
    const int32_t width = 2048, height = 2048; // 16 MiB: a large buffer
    EXPECT_TRUE(duskline::uses_huge_pages(size_t(width) * height));
    EXPECT_FALSE(duskline::uses_huge_pages(1000));
    PixelStorage window(2);
    auto made_before = std::make_unique<Picture>(width, height);
    {
        const PixelStorage::Installed installed(window);
        EXPECT_EQ(&duskline::current_pixel_storage(), &window);
        const uint32_t* first;
        {
            Picture a(width, height);
            first = a.row(0);
#if defined(__linux__)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (uintptr_t(2) << 20), 0u);
#endif
            a.set_pixel(5, 5, 0x0A0B0C);
            const Picture small(3, 2);
            EXPECT_EQ(window.buffers_in_use(), 2u);
        }
        EXPECT_EQ(window.buffers_in_use(), 0u);
        EXPECT_EQ(window.kept_sizes().size(), 1u);
        Picture b(width, height);
        EXPECT_EQ(b.row(0), first);   // the same buffer again
        EXPECT_EQ(b.pixel(5, 5), 0u); // and black again
        {
            PixelStorage other(2);
            const PixelStorage::Installed nested(other);
            const Picture c = Picture::uninitialised(width, 3);
            EXPECT_EQ(c.height(), 3);
            EXPECT_EQ(other.buffers_in_use(), 1u);
        }
        EXPECT_EQ(&duskline::current_pixel_storage(), &window);
        {
            // Two windows, the first closed first.
            PixelStorage second(2);
            auto first_installed = std::make_unique<PixelStorage::Installed>(window);
            const PixelStorage::Installed second_installed(second);
            first_installed.reset();
            EXPECT_EQ(&duskline::current_pixel_storage(), &second);
        }
        EXPECT_EQ(&duskline::current_pixel_storage(), &window);
        made_before.reset(); // not the window's: it keeps nothing of it
        EXPECT_EQ(window.kept_sizes().size(), 0u);
        EXPECT_EQ(window.buffers_in_use(), 1u);
    }
    EXPECT_NE(&duskline::current_pixel_storage(), &window);
}

TEST(PixelStorage, BuffersMayOutliveTheirStorage) {
    // The clipboard may hold a picture after the window has gone.
    Picture held;
    {
        PixelStorage storage(2);
        const PixelStorage::Installed installed(storage);
        held = Picture(2048, 2048);
        held.set_pixel(1, 1, 7);
        storage.prepare(size_t(1) << 24, 2); // and a preparation under way as it goes
    }
    EXPECT_EQ(held.pixel(1, 1), 7u);
    held = Picture(); // back to the system (AddressSanitizer would see a fault)
}

TEST(PixelStorage, PreparingAgainWhileAPreparationRunsGoesOn) {
    // Two pastes in a row, on a thread of their own: the first paste's
    // buffers (64 MiB each) are still being written when the second asks for
    // its own, while pictures are allocated here.
    PixelStorage storage(2);
    std::promise<void> prepared;
    std::future<void> done = prepared.get_future();
    std::thread([&] {
        storage.prepare(big, 2);
        storage.prepare(big + 1, 2);
        prepared.set_value();
    }).detach();
    for (int i = 0; i < 4; ++i)
        storage.allocate(size_b);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the second preparation waits for ever for the first";
        std::_Exit(1); // the threads hold the buffers' lock: nothing else can run
    }
    storage.release_kept();
    EXPECT_TRUE(storage.kept_sizes().empty());
}

TEST(PixelStorage, InjectedFailureThrowsUntilTurnedOff) {
    PixelStorage storage(2);
    const PixelStorage::Installed installed(storage);
    storage.fail_allocations_after(1);
    EXPECT_NO_THROW(Picture(3, 3));
    EXPECT_THROW(Picture(3, 3), std::bad_alloc);
    EXPECT_THROW(Picture(3000, 3000), std::bad_alloc);
    {
        PixelStorage other(2); // its own allocations are not counted
        const PixelStorage::Installed nested(other);
        EXPECT_NO_THROW(Picture(3, 3));
    }
    storage.fail_allocations_after(-1);
    EXPECT_NO_THROW(Picture(3, 3));
    EXPECT_EQ(storage.buffers_in_use(), 0u);
}
