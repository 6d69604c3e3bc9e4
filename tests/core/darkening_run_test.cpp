// The darkening run over a picture against darken_pixel, pixel by pixel: which
// rows, with which offsets along the ramp, when it calls back, how it stops.
#include "darkening_run.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "darkening.h"
#include "strengths.h"

using namespace duskline;

namespace {

const long double darken_amount = darken_amount_from(30, 40);
const long double colour_factor = colour_factor_from(20, 30);

// A picture of varied colours; 9 wide, so that a row is more than one step of
// the row kernel's widest path.
Picture varied_picture(int32_t width, int32_t height, uint32_t seed = 12345) {
    Picture picture(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.set_pixel(x, y, seed >> 8);
        }
    return picture;
}

// before with rows start_row .. start_row + rows - 1 darkened by darken_pixel.
Picture darkened_rows(const Picture& before, int32_t start_row, int32_t finish_row, int32_t rows) {
    Picture after = before;
    for (int32_t y = start_row; y < start_row + rows; ++y)
        for (int32_t x = 0; x < after.width(); ++x)
            after.set_pixel(x, y,
                            darken_pixel(before.pixel(x, y), y - start_row, finish_row - start_row,
                                         darken_amount, colour_factor));
    return after;
}

std::vector<int32_t> counting_up_to(int32_t last) {
    std::vector<int32_t> numbers;
    for (int32_t n = 0; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

} // namespace

TEST(DarkeningRun, DarkensFromTheWhiteLineDownAndCallsBackAfterEachRow) {
    struct Case {
        const char* what;
        int32_t width, height, start_row, finish_row;
        int32_t rows; // the rows the run darkens
    } cases[] = {
        {"lines inside the picture", 9, 7, 2, 5, 5},
        {"white line on the top row", 9, 7, 0, 3, 7},
        {"both lines on one row", 9, 7, 3, 3, 4},
        {"black line below the picture", 9, 7, 1, 20, 6},
        {"white line on the bottom row", 9, 7, 6, 6, 1},
        {"white line on the bottom edge", 9, 7, 7, 7, 0},
        {"one pixel", 1, 1, 0, 0, 1},
        {"an empty picture", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture before = varied_picture(c.width, c.height);
        Picture picture = before;
        std::vector<int32_t> calls;
        const RunEnd end = darken_from_white_line(
            picture, c.start_row, c.finish_row, darken_amount, colour_factor,
            [&](int32_t rows_done) {
                calls.push_back(rows_done);
                // Every row up to here is done, none below it is touched yet.
                EXPECT_TRUE(picture == darkened_rows(before, c.start_row, c.finish_row, rows_done))
                    << "after " << rows_done << " rows";
                return true;
            });
        EXPECT_EQ(end, RunEnd::finished);
        EXPECT_EQ(calls, counting_up_to(c.rows));
        EXPECT_TRUE(picture == darkened_rows(before, c.start_row, c.finish_row, c.rows));
    }
}

TEST(DarkeningRun, AFalseAnswerStopsBeforeTheNextRow) {
    struct Case {
        const char* what;
        int32_t start_row;
        int32_t stop_at; // the rows done when the answer is false
        RunEnd end;
        int32_t rows_darkened;
    } cases[] = {
        {"before the first row", 2, 0, RunEnd::stopped, 0},
        {"after the first row", 2, 1, RunEnd::stopped, 1},
        {"before the last row", 2, 4, RunEnd::stopped, 4},
        {"after the last row: too late to stop", 2, 5, RunEnd::finished, 5},
        {"a run without rows: nothing to stop", 7, 0, RunEnd::finished, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture before = varied_picture(9, 7);
        Picture picture = before;
        std::vector<int32_t> calls;
        const RunEnd end = darken_from_white_line(picture, c.start_row, 5, darken_amount,
                                                  colour_factor, [&](int32_t rows_done) {
                                                      calls.push_back(rows_done);
                                                      return rows_done != c.stop_at;
                                                  });
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(calls, counting_up_to(c.stop_at));
        EXPECT_TRUE(picture == darkened_rows(before, c.start_row, 5, c.rows_darkened));
        if (c.rows_darkened == 0) { // not a pixel written, not even a private copy made
            EXPECT_TRUE(picture.shares_storage_with(before));
        }
    }
}

TEST(DarkeningRun, KeepsItsRowsWhenThePictureChangesBetweenRows) {
    // After two rows the picture is replaced (as a paste would); the run goes
    // on with the rows and the width it found at its start, inside the new
    // picture only.
    struct Case {
        const char* what;
        int32_t width, height;
        int32_t rows_darkened_after_the_change, columns;
    } cases[] = {
        {"smaller", 5, 4, 1, 5},  // rows 3 (of 1..6) is the new picture's last
        {"larger", 12, 10, 4, 9}, // rows 3..6, nine columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture = varied_picture(9, 7);
        const Picture replacement = varied_picture(c.width, c.height, 999);
        std::vector<int32_t> calls;
        const RunEnd end = darken_from_white_line(picture, 1, 4, darken_amount, colour_factor,
                                                  [&](int32_t rows_done) {
                                                      calls.push_back(rows_done);
                                                      if (rows_done == 2)
                                                          picture = replacement;
                                                      return true;
                                                  });
        EXPECT_EQ(end, RunEnd::finished);
        EXPECT_EQ(calls, counting_up_to(6));

        Picture expected = replacement;
        for (int32_t y = 3; y < 3 + c.rows_darkened_after_the_change; ++y)
            for (int32_t x = 0; x < c.columns; ++x)
                expected.set_pixel(
                    x, y,
                    darken_pixel(replacement.pixel(x, y), y - 1, 3, darken_amount, colour_factor));
        EXPECT_TRUE(picture == expected);
    }
}
