// The guide lines and strength sliders, and the fit of the display to the
// window's size.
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
