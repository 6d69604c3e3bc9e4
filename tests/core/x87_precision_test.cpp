// Extended results must not depend on the precision the calling thread
// happens to have: a run and the strengths set 64 bits themselves, on any
// thread, and give the caller's setting back. On Windows a thread started
// through the Windows API begins at 53 bits, so that kind of thread is tried
// there too.
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "darkening_run.h"
#include "strengths.h"
#include "x87_precision.h"

using namespace duskline;

namespace {

constexpr int32_t slider_max = 100;

// What one thread saw and computed.
struct Outcome {
    int precision_before = 0;
    std::vector<int> precision_during_run;
    int precision_after = 0;
    std::vector<long double> strengths;
    std::vector<uint32_t> pixels;
};

Picture varied_picture() {
    Picture picture(9, 12);
    uint32_t seed = 777;
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.set_pixel(x, y, seed >> 8);
        }
    return picture;
}

// Sets the thread's precision to start_bits, then computes every strength
// and a run at the strengths that bring the most arithmetic into play.
Outcome compute_at(uint16_t start_precision) {
    Outcome outcome;
    set_x87_control_word((x87_control_word() & ~x87_precision_mask) | start_precision);
    outcome.precision_before = x87_precision_bits();
    for (int32_t p = 0; p <= slider_max; ++p) {
        outcome.strengths.push_back(darken_amount_from(p, slider_max));
        outcome.strengths.push_back(colour_factor_from(p, slider_max));
    }
    Picture picture = varied_picture();
    darken_from_white_line(picture, 2, 9, darken_amount_from(71, slider_max),
                           colour_factor_from(13, slider_max), [&](int32_t) {
                               outcome.precision_during_run.push_back(x87_precision_bits());
                               return true;
                           });
    outcome.precision_after = x87_precision_bits();
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            outcome.pixels.push_back(picture.pixel(x, y));
    return outcome;
}

using ThreadRunner = std::function<void(const std::function<void()>&)>;

void on_std_thread(const std::function<void()>& work) {
    std::thread(work).join();
}

#ifdef _WIN32
void on_windows_thread(const std::function<void()>& work) {
    auto start = [](void* arg) -> DWORD {
        (*static_cast<const std::function<void()>*>(arg))();
        return 0;
    };
    HANDLE thread =
        CreateThread(nullptr, 0, start, const_cast<std::function<void()>*>(&work), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
#endif

bool same_bits(const std::vector<long double>& a, const std::vector<long double>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], 10) != 0) // the 80 bits, not the padding
            return false;
    return true;
}

} // namespace

TEST(ExtendedPrecision, EveryThreadComputesAtSixtyFourBitsWhateverItStartsWith) {
    const uint16_t thread_own = x87_control_word() & x87_precision_mask;
    const Outcome reference = compute_at(x87_precision_64_bits);
    set_x87_control_word((x87_control_word() & ~x87_precision_mask) | thread_own);
    ASSERT_EQ(reference.precision_before, 64);

    struct Runner {
        const char* name;
        ThreadRunner run;
    };
    std::vector<Runner> runners = {
        {"this thread", [](const std::function<void()>& work) { work(); }},
        {"std::thread", on_std_thread},
#ifdef _WIN32
        {"CreateThread", on_windows_thread},
#endif
    };
    const struct {
        uint16_t control;
        int bits;
    } starts[] = {{0x0000, 24}, {0x0200, 53}, {x87_precision_64_bits, 64}};

    for (const Runner& runner : runners)
        for (const auto& start : starts) {
            SCOPED_TRACE(std::string(runner.name) + ", starting at " + std::to_string(start.bits) +
                         " bits");
            Outcome outcome;
            const uint16_t saved = x87_control_word();
            runner.run([&] { outcome = compute_at(start.control); });
            set_x87_control_word(saved);

            EXPECT_EQ(outcome.precision_before, start.bits);
            EXPECT_EQ(outcome.precision_during_run,
                      std::vector<int>(reference.precision_during_run.size(), 64));
            EXPECT_EQ(outcome.precision_after, start.bits) << "the caller's setting comes back";
            EXPECT_TRUE(same_bits(outcome.strengths, reference.strengths));
            EXPECT_EQ(outcome.pixels, reference.pixels);
        }
}

// The premise, seen where it matters: a lower precision really changes
// extended results, so the comparison above is not vacuous.
TEST(ExtendedPrecision, LowerPrecisionChangesResults) {
    const uint16_t saved = x87_control_word();
    volatile long double third_64, third_53;
    volatile long double one = 1, three = 3;
    third_64 = one / three;
    set_x87_control_word((saved & ~x87_precision_mask) | 0x0200);
    third_53 = one / three;
    set_x87_control_word(saved);
    EXPECT_NE(third_64, third_53);
}
