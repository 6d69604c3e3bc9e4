// The run's pace of showing its progress, without a window: at most once a
// frame, the last row always, nothing before the first row.
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "run_state.h"

namespace {

using Clock = FramePacing::Clock;
using std::chrono::milliseconds;

TEST(FramePacing, ShowsAtMostOnceAFrameAndAlwaysTheLastRow) {
    const Clock::time_point start{};
    FramePacing pacing(milliseconds(16), start);
    struct Step {
        int rows_done;
        int at_ms;
        bool due;
    };
    // A run of 100 rows: the first pass comes before any row.
    const Step steps[] = {
        {0, 20, false},  // no row done yet, though a frame has passed
        {1, 10, false},  // within the first frame
        {2, 16, true},   // the first frame is over: the next ends at 32
        {3, 31, false},  //
        {4, 40, true},   // late: the next frame counts from here, to 56
        {5, 55, false},  //
        {100, 56, true}, // the last row, due with the frame
    };
    std::vector<bool> due;
    for (const Step& step : steps)
        due.push_back(pacing.due(step.rows_done, 100, start + milliseconds(step.at_ms)));
    std::vector<bool> expected;
    for (const Step& step : steps)
        expected.push_back(step.due);
    EXPECT_EQ(due, expected);

    FramePacing quick(milliseconds(16), start);
    EXPECT_TRUE(quick.due(100, 100, start + milliseconds(1))); // the last row within a frame
    EXPECT_TRUE(quick.due(100, 100, start + milliseconds(2))); // and again, if asked again
}

} // namespace
