/*
 * Checks the window layout arithmetic. This covers choosing the client size from the screen and
 * mapping slider positions on a 0..5000 scale to display lines and picture rows. It also covers
 * fitting the picture into the client or into a previous display, and the smallest client that
 * holds the bottom controls. The rest centres the display, places the side sliders and measures
 * how far they reach into the bottom row, then checks the read-out texts and the result dialog's
 * position. Fractions in the cases are rounded with ties to even unless noted, and a step that
 * exceeds 32 bits fails with "Integer overflow" through failure_of.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure.h"
#include "failure_of.h"
#include "layout.h"
#include "readouts.h"

using namespace duskline;

// Only a screen above 1430 in width and 1020 in height gets 1410 x 915; 1430 x 1080 and 1920 x
// 1020 each miss on one side.
TEST(ClientSize, StrictlyLargerScreensGetTheLargeSize) {
    struct Case {
        int32_t width, height;
        Size expected;
    } cases[] = {
        {1430, 1080, {960, 640}}, {1920, 1020, {960, 640}},  {1431, 1021, {1410, 915}},
        {1280, 1024, {960, 640}}, {3840, 2160, {1410, 915}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(client_size_for_screen(c.width, c.height), c.expected);
    }
}

// The top is position * display_height / 5000, rounded, plus 13: 2255 * 550 / 5000 = 248.05 -> 248
// -> 261. With an explicit offset, the cases add that offset minus 2 (20 -> 248 + 18 = 266).
TEST(LineMapping, RoundsTiesToEvenAndAddsTheOffset) {
    struct Case {
        int32_t position, display_height, expected_top;
    } cases[] = {
        {2255, 550, 261},                                              // 248.05 -> 248
        {3700, 550, 420}, {50, 550, 19},                               // 5.5 -> 6
        {150, 550, 29},                                                // 16.5 -> 16
        {5000, 550, 563}, {0, 550, 13},  {0, 1, 13}, {3700, 825, 623}, // 610.5 -> 610
        {2255, 825, 385},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " on " + std::to_string(c.display_height));
        EXPECT_EQ(line_top(c.position, 5000, c.display_height), c.expected_top);
    }
    // A display moved down takes its lines along.
    EXPECT_EQ(line_top(2255, 5000, 550, 20), 266);
    EXPECT_EQ(line_top(0, 5000, 4, 19), 17);
    // 5000 * 429497 = 2147485000 exceeds INT32_MAX, while 429496 gives 2147480000, which fits.
    EXPECT_EQ(failure_of([] { line_top(5000, 5000, 429497); }), "Integer overflow");
    EXPECT_EQ(line_top(5000, 5000, 429496), 429496 + 13);
}

TEST(LineMapping, PictureRowsOfTheSample) {
    EXPECT_EQ(position_to_row(2255, 825, 5000), 372); // 372.075
    EXPECT_EQ(position_to_row(3700, 825, 5000), 610); // 610.5 -> 610
    EXPECT_EQ(position_to_row(5000, 825, 5000), 825);
    EXPECT_EQ(failure_of([] { position_to_row(5000, 429497, 5000); }), "Integer overflow");
}

// The room is the client less 60 in width and 90 in height, so the sample is scaled by 900 / 1350
// = 550 / 825 to 900 x 550. For 2000 x 501 in a 900 x 225 room, the height gives the smaller scale
// and the width comes out as 898. A room of exactly zero in either dimension gives 1 x 1, but a
// negative height (400 x 50) is still sized from the width: 340 / 1350 * 825 = 207.8 -> 208.
TEST(DisplayFit, LargestSizeWithTheProportions) {
    struct Case {
        const char* what;
        int32_t image_width, image_height, client_width, client_height;
        Size expected;
    } cases[] = {
        {"sample in the designed client area", 1350, 825, 960, 640, {900, 550}},
        {"sample in the large client area", 1350, 825, 1410, 915, {1350, 825}},
        {"64.5% rounds to even", 1000, 1000, 705, 800, {645, 645}},
        {"widened: height ratio stays larger", 1350, 825, 1200, 640, {900, 550}},
        {"exactly 90 high: replacement ratios", 1350, 825, 960, 90, {1, 1}},
        {"exactly 60 wide: replacement ratios", 1350, 825, 60, 640, {1, 1}},
        {"lower than 90: sized by width", 1350, 825, 400, 50, {340, 208}},
        {"2000 x 501 refit after a paste", 2000, 501, 960, 315, {898, 225}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fit_display(c.image_width, c.image_height, c.client_width, c.client_height),
                  c.expected);
    }
    // A subtraction that overflows also takes the replacement ratios.
    EXPECT_EQ(fit_display(1350, 825, INT32_MIN, 640), (Size{1, 1}));
}

// Small pictures are enlarged too. For 300 x 200 in 900 x 550, the smaller scale is 2.75, which
// gives 825 x 550. A display with zero width gives 1 x 1.
TEST(DisplayFit, PastedPictureInsideThePreviousDisplay) {
    struct Case {
        const char* what;
        int32_t image_width, image_height, display_width, display_height;
        Size expected;
    } cases[] = {
        {"1000 x 1000 into 900 x 550", 1000, 1000, 900, 550, {550, 550}},
        {"300 x 200 is enlarged", 300, 200, 900, 550, {825, 550}},
        {"2000 x 501 rounds 225.45", 2000, 501, 900, 550, {900, 225}},
        {"2700 x 1650 keeps 900 x 550", 2700, 1650, 900, 550, {900, 550}},
        {"zero-width display: replacement ratios", 1000, 1000, 0, 550, {1, 1}},
        {"zero-size display", 300, 200, 0, 0, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            fit_into_display(c.image_width, c.image_height, c.display_width, c.display_height),
            c.expected);
    }
}

// A right-following control needs the larger of its width and its distance from the designed right
// edge (960 - 780 = 180). Height is the designed height minus the highest top, 640 - 538 = 102.
// The width floor is 60 and the height floor is 90.
TEST(MinimumClient, HoldsEveryControlKeptAtTheBottom) {
    const Size designed{960, 640};
    // A row ending at 954, a label that follows the right edge (180 from the
    // left edge at least) and a panel reaching 102 above the bottom.
    const std::vector<BottomControl> row = {
        {910, 600, 44, 22, false},
        {780, 624, 178, 16, true},
        {38, 538, 270, 20, false},
    };
    EXPECT_EQ(minimum_client_size(row, designed), (Size{960, 102}));
    // Only the right-following label: it needs its width and its distance from the edge.
    EXPECT_EQ(minimum_client_size({row[1]}, designed), (Size{180, 90}));
    // With nothing at the bottom the display margins still hold the side sliders.
    EXPECT_EQ(minimum_client_size({}, designed), (Size{60, 90}));
    EXPECT_EQ(failure_of([&] {
                  // Left edge INT32_MAX plus width 1 overflows.
                  minimum_client_size({{INT32_MAX, 0, 1, 1, false}}, designed);
              }),
              "Integer overflow");
}

// The display plus 60 x 90 margins gives 900 + 60 = 960 and 550 + 90 = 640. Neither side falls
// below the minimum, so 4 + 90 = 94 becomes 102.
TEST(MinimumClient, ClientForADisplayNeverSmaller) {
    const Size minimum{960, 102};
    struct Case {
        const char* what;
        Size display, expected;
    } cases[] = {
        {"sample as designed", {900, 550}, {960, 640}},
        {"sample at full size", {1350, 825}, {1410, 915}},
        {"portrait: the row's width", {367, 550}, {960, 640}},
        {"panorama: its own height", {900, 150}, {960, 240}},
        {"a sliver: the row's height", {900, 4}, {960, 102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(client_size_for_display(c.display, minimum), c.expected);
    }
    EXPECT_EQ(failure_of([&] {
                  client_size_for_display({INT32_MAX, 1}, minimum);
              }),
              "Integer overflow");
}

// The room comes from the smaller of the client and the minimum. Offsets are 30 and 15 plus half
// the leftover, rounded down: (900 - 367) / 2 = 266.5 -> 266 -> 296, and (12 - 4) / 2 = 4 -> 19.
// The maximised case still centres in 900, giving 30 + 130 = 160. With no vertical room, y stays
// at 15.
TEST(DisplayPlace, CentredInTheRoomOfTheSmallestWindow) {
    const Size minimum{960, 102}; // room for the display: 900 x 12
    struct Case {
        const char* what;
        Size display, client;
        Point expected;
    } cases[] = {
        {"sample as designed", {900, 550}, {960, 640}, {30, 15}},
        {"sample in a widened window stays put", {900, 550}, {1200, 640}, {30, 15}},
        {"sample at full size", {1350, 825}, {1410, 915}, {30, 15}},
        {"square", {550, 550}, {960, 640}, {205, 15}},
        {"portrait, odd room halved down", {367, 550}, {960, 640}, {296, 15}},
        {"portrait in a maximised window", {640, 960}, {1920, 1050}, {160, 15}},
        {"a sliver in the lowest window", {900, 4}, {960, 102}, {30, 19}},
        {"a window narrower than the row: its own room", {550, 550}, {700, 640}, {75, 15}},
        {"a window lower than its margins: no room", {1, 1}, {960, 90}, {479, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(display_place(c.display, c.client, minimum), c.expected);
    }
}

TEST(SideSliders, PlacesAndHeights) {
    // Every case equals the smaller of display left + width + 4 and client width - 26, with left
    // taken as 30 where it is not given (550 at 205 -> 759).
    EXPECT_EQ(finish_slider_left(900, 960), 934);
    EXPECT_EQ(finish_slider_left(1350, 1410), 1384);
    EXPECT_EQ(finish_slider_left(900, 1200), 934);
    EXPECT_EQ(finish_slider_left(550, 610), 584);
    EXPECT_EQ(finish_slider_left(900, 100), 74);
    // Beside a display moved into the middle of its room.
    EXPECT_EQ(finish_slider_left(550, 960, 205), 759);
    EXPECT_EQ(finish_slider_left(900, 960, 60), 960 - 26);
    // The start slider sits 30 left of and 15 above the display's place.
    EXPECT_EQ(start_slider_place({30, 15}), (Point{0, 0}));
    EXPECT_EQ(start_slider_place({205, 19}), (Point{175, 4}));
    // The slider is the display height plus 29.
    EXPECT_EQ(side_slider_height(550), 579);
    EXPECT_EQ(side_slider_height(825), 854);
    EXPECT_EQ(failure_of([] { side_slider_height(INT32_MAX); }), "Integer overflow");
    EXPECT_EQ(failure_of([] { finish_slider_left(INT32_MAX, 960); }), "Integer overflow");
}

// The result is the number of pixel rows by which a side slider reaches into a bottom control
// beside it. A window 4 rows taller clears the square's overlap of 4.
TEST(SideSliders, OverTheRowBelowANarrowDisplay) {
    const Size designed{960, 640}, minimum{960, 102};
    // Captions 68 and 65 above the bottom edge, one that follows the right
    // edge, and a panel over the display, which is not of the row.
    const std::vector<BottomControl> row = {
        {50, 572, 80, 16, false},  {140, 575, 40, 16, false}, {246, 572, 60, 16, false},
        {832, 572, 100, 20, true}, {38, 538, 270, 20, false},
    };
    const auto overlap = [&](Size display, Size client) {
        return side_sliders_overlap(display, display_place(display, client, minimum), client, row,
                                    designed);
    };
    struct Case {
        const char* what;
        Size display, client;
        int32_t expected;
    } cases[] = {
        {"sample as designed: the sliders at the edges", {900, 550}, {960, 640}, 0},
        {"square: the left slider over the read-out", {550, 550}, {960, 640}, 4},
        {"square, the window 4 rows lower", {550, 550}, {960, 644}, 0},
        {"portrait: over the caption beside the read-out", {367, 550}, {960, 640}, 7},
        {"a narrow landscape: over its neighbour", {393, 261}, {960, 351}, 7},
        {"the panel over the display counts not", {530, 100}, {960, 190}, 0},
        {"the right slider over a caption that follows the right edge",
         {1190, 550},
         {1280, 640},
         7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(overlap(c.display, c.client), c.expected);
    }
}

// Display width over image width as a percent: 900 / 1350 = 66.7 -> 67, and 64.5 -> 64. For 10 by
// 30000000, 30000000 * 100 exceeds 32 bits. A strength shows the position minus neutral, signed,
// with a space for zero.
TEST(Readouts, SizeAndStrengthTexts) {
    EXPECT_EQ(size_readout(1350, 825, 900), "1350 x 825   67%");
    EXPECT_EQ(size_readout(1350, 825, 1350), "1350 x 825   100%");
    EXPECT_EQ(size_readout(1000, 1000, 645), "1000 x 1000   64%"); // 64.5 -> 64
    EXPECT_EQ(size_readout(1350, 825, 1), "1350 x 825   0%");
    EXPECT_EQ(size_readout(300, 200, 825), "300 x 200   275%");
    EXPECT_EQ(size_readout(2000, 501, 898), "2000 x 501   45%");
    EXPECT_EQ(failure_of([] { size_readout(10, 10, 30000000); }), "Integer overflow");

    struct Case {
        int32_t position, neutral;
        const char* text;
    } cases[] = {
        {20, 20, " 0"},  {0, 20, "-20"}, {40, 20, "+20"}, {21, 20, "+1"},  {19, 20, "-1"},
        {30, 20, "+10"}, {15, 15, " 0"}, {0, 15, "-15"},  {30, 15, "+15"}, {20, 15, "+5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strength_readout(c.position, c.neutral), c.text);
    }
}

TEST(ResultDialog, PlacedLeftOfCentreThreeQuartersDown) {
    // x = left + width / 2 - 220 and y = top + three quarters of the height, fractions dropped:
    // 100 + 488 - 220 = 368, and 50 + 509 = 559. For 5, three quarters is 3.75, which gives 3.
    EXPECT_EQ(result_dialog_position(100, 50, 976, 679), (Point{368, 559}));
    EXPECT_EQ(result_dialog_position(0, 0, 301, 5), (Point{-70, 3}));
    EXPECT_EQ(failure_of([] { result_dialog_position(INT32_MIN, 0, 0, 0); }), "Integer overflow");
    // A height of INT32_MAX / 2 already overflows on the way to three quarters.
    EXPECT_EQ(failure_of([] { result_dialog_position(0, 0, 0, INT32_MAX / 2); }),
              "Integer overflow");
}
