// The guide lines and strength sliders, and the fit of the display to the
// window's size.
#include <algorithm>
#include <string>

#include "failure.h"
#include "main_window_fixture.h"

TEST_F(MainWindowTest, SideSlidersMoveTheirLinesAndPushEachOther) {
    Tpd_form_probe& w = window();
    w.start_trackbar.set_position(50);
    EXPECT_EQ(w.top_marker_panel.top(), 19);
    w.start_trackbar.set_position(150);
    EXPECT_EQ(w.top_marker_panel.top(), 29);

    // Dragging the white line below the black one drags the black one along...
    for (int p = 3600; p <= 4000; p += 100)
        w.start_trackbar.set_position(p);
    EXPECT_EQ(w.finish_trackbar.position(), 4000);
    EXPECT_EQ(w.bottom_marker_panel.top(), w.top_marker_panel.top());
    // ...and leaves it there when the white one goes back up.
    w.start_trackbar.set_position(2255);
    EXPECT_EQ(w.finish_trackbar.position(), 4000);
    EXPECT_EQ(w.top_marker_panel.top(), 261);

    // The black line above the white one pushes the white one up.
    w.finish_trackbar.set_position(1000);
    EXPECT_EQ(w.start_trackbar.position(), 1000);
    EXPECT_EQ(w.top_marker_panel.top(), w.bottom_marker_panel.top());

    // Equal positions push nothing.
    w.finish_trackbar.set_position(5000);
    w.start_trackbar.set_position(5000);
    EXPECT_EQ(w.finish_trackbar.position(), 5000);
    EXPECT_EQ(w.top_marker_panel.top(), 563);
    EXPECT_EQ(w.bottom_marker_panel.top(), 563);
}

TEST_F(MainWindowTest, UserKeysRaiseTheHandlers) {
    Tpd_form_probe& w = window();
    w.start_trackbar.set_focus();
    QTest::keyClick(widget(w.start_trackbar), Qt::Key_End);
    EXPECT_EQ(w.start_trackbar.position(), 5000);
    EXPECT_EQ(w.finish_trackbar.position(), 5000);
    EXPECT_EQ(w.bottom_marker_panel.top(), 563);
    QTest::keyClick(widget(w.start_trackbar), Qt::Key_Home);
    EXPECT_EQ(w.top_marker_panel.top(), 13);
    EXPECT_EQ(w.finish_trackbar.position(), 5000);

    w.intensity_trackbar.set_focus();
    QTest::keyClick(widget(w.intensity_trackbar), Qt::Key_Home);
    EXPECT_EQ(w.darkness_label.text(), "-20");
    QTest::keyClick(widget(w.intensity_trackbar), Qt::Key_End);
    EXPECT_EQ(w.darkness_label.text(), "+20");
    w.intensity_trackbar.set_position(20);
    EXPECT_EQ(w.darkness_label.text(), " 0");
    QTest::keyClick(widget(w.intensity_trackbar), Qt::Key_Left);
    EXPECT_EQ(w.darkness_label.text(), "-1");

    w.colour_trackbar.set_position(0);
    EXPECT_EQ(w.colour_label.text(), "-15");
    w.colour_trackbar.set_position(15);
    EXPECT_EQ(w.colour_label.text(), " 0");
    w.colour_trackbar.set_position(30);
    EXPECT_EQ(w.colour_label.text(), "+15");
}

TEST_F(MainWindowTest, AFailureInThePushedHandlerEndsThePushingOne) {
    Tpd_form_probe& w = window();
    w.finish_trackbar.on_change = [] { throw duskline::IntegerOverflow(); };
    bool after_push = false;
    auto pushing = w.start_trackbar.on_change;
    w.start_trackbar.on_change = [&] {
        const bool pushes = w.start_trackbar.position() > w.finish_trackbar.position();
        pushing();
        after_push = after_push || pushes;
    };
    w.start_trackbar.set_focus();
    QTest::keyClick(widget(w.start_trackbar), Qt::Key_End);
    EXPECT_FALSE(after_push);
    EXPECT_EQ(w.finish_trackbar.position(), 5000); // the pushed slider keeps its place
    EXPECT_EQ(w.top_marker_panel.top(), 563);
    ASSERT_GE(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].text, "Integer overflow.");
}

TEST_F(MainWindowTest, FitInTheLargeClientArea) {
    Tpd_form_probe& w = window();
    w.form.set_client_width(1410);
    w.form.set_client_height(915);
    EXPECT_EQ(w.display_image.bounds(), (Rect{30, 15, 1350, 825}));
    EXPECT_EQ(w.finish_trackbar.left(), 1384);
    EXPECT_EQ(w.start_trackbar.height(), 854);
    EXPECT_EQ(w.finish_trackbar.height(), 854);
    EXPECT_EQ(w.top_marker_panel.bounds(), (Rect{30, 385, 1350, 2}));
    EXPECT_EQ(w.bottom_marker_panel.bounds(), (Rect{30, 623, 1350, 2})); // 610.5 -> 610
    EXPECT_EQ(w.size_label.text(), "1350 x 825   100%");
    // The anchored controls follow the bottom and right edges.
    EXPECT_EQ(place_of(w.paste_button), (duskline::Point{384, 869}));
    EXPECT_EQ(place_of(w.progress_panel), (duskline::Point{38, 813}));
    EXPECT_EQ(place_of(w.Label2), (duskline::Point{1230, 899}));

    w.form.set_client_width(960);
    w.form.set_client_height(640);
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{900, 550}));
    EXPECT_EQ(w.finish_trackbar.left(), 934);
    EXPECT_EQ(w.start_trackbar.height(), 579);
    EXPECT_EQ(w.top_marker_panel.top(), 261);
    EXPECT_EQ(w.bottom_marker_panel.top(), 420);
    EXPECT_EQ(w.size_label.text(), "1350 x 825   67%");
    EXPECT_EQ(place_of(w.paste_button), (duskline::Point{384, 594}));
}

TEST_F(MainWindowTest, ResizeRunsOncePerRealChange) {
    Tpd_form_probe& w = window();
    auto resizes = count_resizes();
    w.form.set_client_width(960);
    EXPECT_EQ(*resizes, 0);
    w.form.set_client_width(1200); // the height ratio stays the larger
    EXPECT_EQ(*resizes, 1);
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{900, 550}));
    EXPECT_EQ(w.finish_trackbar.left(), 934);
}

TEST_F(MainWindowTest, DegenerateClientAreas) {
    Tpd_form_probe& w = window();
    w.form.set_client_height(90); // the replacement ratios
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{1, 1}));
    EXPECT_EQ(w.top_marker_panel.top(), 13);
    EXPECT_EQ(w.bottom_marker_panel.top(), 14);
    EXPECT_EQ(w.size_label.text(), "1350 x 825   0%");

    w.form.set_client_height(50); // lower than 90: sized by the width alone
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{900, 550}));
}

TEST_F(MainWindowTest, SuppressedFitKeepsTheSizeOnceAndAFailureKeepsTheFlag) {
    Tpd_form_probe& w = window();
    w.fit_suppressed = true;
    w.form.set_client_width(1410);
    w.form.set_client_height(915);
    // The width change kept the size and cleared the flag; the height change fitted.
    EXPECT_FALSE(w.fit_suppressed);
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{1350, 825}));

    w.fit_suppressed = true;
    w.form.set_client_width(1000);
    EXPECT_EQ(size_of(w.display_image), (duskline::Size{1350, 825}));
    EXPECT_EQ(w.finish_trackbar.left(), 974);
    EXPECT_FALSE(w.fit_suppressed);

    // A line beyond 32 bits fails the layout: the flag stays set.
    w.fit_suppressed = true;
    w.finish_trackbar.set_position(5000);
    w.display_image.resize(900, 500000);
    EXPECT_THROW(w.form.set_client_width(1100), duskline::IntegerOverflow);
    EXPECT_TRUE(w.fit_suppressed);
}

// Pictures of every shape, pasted into the window each screen starts with: no
// control leaves the window, a picture narrower or lower than the row of
// controls stands in the middle of its room with the side sliders beside it,
// and the guide lines span it on the picture rows a run takes from the sliders.
struct PictureShape {
    const char* shape;
    duskline::Size screen, picture;
    Rect display;
    duskline::Size client;
    const char* readout;
};

void PrintTo(const PictureShape& shape, std::ostream* out) {
    *out << shape.shape << " on " << shape.screen.width << " x " << shape.screen.height;
}

class PictureShapesTest : public MainWindowTest,
                          public ::testing::WithParamInterface<PictureShape> {};

namespace {

void expect_inside(const duskline::platform::Control& control, const char* name, int client_width,
                   int client_height) {
    SCOPED_TRACE(name);
    EXPECT_GE(control.left(), 0);
    EXPECT_GE(control.top(), 0);
    EXPECT_LE(control.left() + control.width(), client_width);
    EXPECT_LE(control.top() + control.height(), client_height);
}

// The line lies on the display row its slider maps to, and that row shows the
// picture row a run starts or ends at, give or take the rounding of each.
void expect_line_on_picture_row(const duskline::platform::Panel& line,
                                const duskline::platform::Slider& slider, const Rect& display,
                                int image_height) {
    EXPECT_EQ(line.left(), display.left);
    EXPECT_EQ(line.width(), display.width);
    const int display_row = line.top() + 2 - display.top; // the line ends just above its row
    EXPECT_GE(display_row, 0);
    EXPECT_LE(display_row, display.height);
    const double scale = double(image_height) / display.height;
    EXPECT_NEAR(display_row * scale,
                duskline::position_to_row(slider.position(), image_height, slider.max()),
                (scale + 1) / 2)
        << "slider at " << slider.position();
}

} // namespace

TEST_P(PictureShapesTest, EveryControlStaysInsideAndTheLinesMarkThePicture) {
    const PictureShape& shape = GetParam();
    Tpd_form_probe& w = window();
    // The offscreen screen has one size for the whole run: the window takes
    // the client size start-up gives this screen.
    const duskline::Size start =
        duskline::client_size_for_screen(shape.screen.width, shape.screen.height);
    w.form.set_client_width(start.width);
    w.form.set_client_height(start.height);

    put_picture_on_clipboard(shape.picture.width, shape.picture.height);
    click(w.paste_button);
    ASSERT_TRUE(modals.seen.empty());

    const int client_width = w.form.client_width(), client_height = w.form.client_height();
    EXPECT_EQ((duskline::Size{client_width, client_height}), shape.client);
    EXPECT_EQ(w.display_image.bounds(), shape.display);
    EXPECT_EQ(w.size_label.text(), shape.readout);

    const struct {
        const duskline::platform::Control& control;
        const char* name;
    } controls[] = {
        {w.display_image, "display_image"},
        {w.start_trackbar, "start_trackbar"},
        {w.finish_trackbar, "finish_trackbar"},
        {w.intensity_trackbar, "intensity_trackbar"},
        {w.restore_button, "restore_button"},
        {w.copy_button, "copy_button"},
        {w.paste_button, "paste_button"},
        {w.top_marker_panel, "top_marker_panel"},
        {w.bottom_marker_panel, "bottom_marker_panel"},
        {w.help_button, "help_button"},
        {w.progress_panel, "progress_panel"}, // shown during a run
        {w.colour_trackbar, "colour_trackbar"},
        {w.Label3, "Label3"},
        {w.Label4, "Label4"},
        {w.colour_label, "colour_label"},
        {w.darkness_label, "darkness_label"},
        {w.size_label, "size_label"},
        {w.show_progress_checkbox, "show_progress_checkbox"},
        {w.go_button, "go_button"},
        {w.Label1, "Label1"},
        {w.Label2, "Label2"},
        {w.Label5, "Label5"},
    };
    for (const auto& c : controls)
        expect_inside(c.control, c.name, client_width, client_height);

    // The side sliders flank the display, 4 pixels off each side.
    const Rect display = w.display_image.bounds();
    const Rect slider_left{display.left - 30, display.top - 15, 26, display.height + 29};
    EXPECT_EQ(w.start_trackbar.bounds(), slider_left);
    EXPECT_EQ(w.finish_trackbar.bounds(),
              (Rect{std::min(display.left + display.width + 4, client_width - 26), slider_left.top,
                    26, slider_left.height}));

    // Laid out by the paste, then moved by the sliders.
    expect_line_on_picture_row(w.top_marker_panel, w.start_trackbar, display, shape.picture.height);
    expect_line_on_picture_row(w.bottom_marker_panel, w.finish_trackbar, display,
                               shape.picture.height);
    w.finish_trackbar.set_position(5000);
    w.start_trackbar.set_position(0);
    EXPECT_EQ(w.top_marker_panel.top(), display.top - 2);
    EXPECT_EQ(w.bottom_marker_panel.top(), display.top + display.height - 2);
    for (int position : {1234, 4321}) {
        w.start_trackbar.set_position(position);
        expect_line_on_picture_row(w.top_marker_panel, w.start_trackbar, display,
                                   shape.picture.height);
    }
}

// On 1366 x 768 the window starts at 960 x 640 with the display 900 x 550, on
// the larger screens at 1410 x 915 with 1350 x 825; each paste fits inside the
// display it finds. The room for a display in the narrowest window is 900
// wide from the left 30, and 12 high from the top 15. Halves go to the even
// neighbour: the tiny picture's 3437.5 %, the square's 82.5 %, the width of
// 1237.5 of the 3:2 photograph. A display that stands in from the left
// takes the window a few rows lower, so that the side sliders beside it end
// above the captions they stand over: 4 rows for the read-out "+10", 7 for
// the captions "darken", "colour" and "show progress".
const PictureShape picture_shapes[] = {
    {"portrait", {1366, 768}, {800, 1200}, {296, 15, 367, 550}, {960, 647}, "800 x 1200   46%"},
    {"square", {1366, 768}, {1000, 1000}, {205, 15, 550, 550}, {960, 644}, "1000 x 1000   55%"},
    {"panorama", {1366, 768}, {6000, 1000}, {30, 15, 900, 150}, {960, 240}, "6000 x 1000   15%"},
    {"tiny", {1366, 768}, {16, 16}, {205, 15, 550, 550}, {960, 644}, "16 x 16   3438%"},
    {"photo", {1366, 768}, {1500, 1000}, {67, 15, 825, 550}, {960, 647}, "1500 x 1000   55%"},
    // Lower than the row needs: centred in the 12 rows of room.
    {"sliver", {1366, 768}, {4000, 40}, {30, 16, 900, 9}, {960, 102}, "4000 x 40   22%"},
    {"portrait", {1920, 1080}, {800, 1200}, {205, 15, 550, 825}, {960, 919}, "800 x 1200   69%"},
    {"square", {1920, 1080}, {1000, 1000}, {67, 15, 825, 825}, {960, 922}, "1000 x 1000   82%"},
    {"panorama", {1920, 1080}, {6000, 1000}, {30, 15, 1350, 225}, {1410, 315}, "6000 x 1000   22%"},
    {"tiny", {1920, 1080}, {16, 16}, {67, 15, 825, 825}, {960, 922}, "16 x 16   5156%"},
    {"photo", {1920, 1080}, {1500, 1000}, {30, 15, 1238, 825}, {1298, 915}, "1500 x 1000   83%"},
    {"portrait", {3840, 2160}, {800, 1200}, {205, 15, 550, 825}, {960, 919}, "800 x 1200   69%"},
    {"square", {3840, 2160}, {1000, 1000}, {67, 15, 825, 825}, {960, 922}, "1000 x 1000   82%"},
    {"panorama", {3840, 2160}, {6000, 1000}, {30, 15, 1350, 225}, {1410, 315}, "6000 x 1000   22%"},
    {"tiny", {3840, 2160}, {16, 16}, {67, 15, 825, 825}, {960, 922}, "16 x 16   5156%"},
};

INSTANTIATE_TEST_SUITE_P(OnEachScreen, PictureShapesTest, ::testing::ValuesIn(picture_shapes),
                         [](const ::testing::TestParamInfo<PictureShape>& info) {
                             return std::string(info.param.shape) + "_" +
                                    std::to_string(info.param.screen.width);
                         });
