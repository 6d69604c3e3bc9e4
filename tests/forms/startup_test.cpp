// The main window as it opens.
#include <QApplication>
#include <QPushButton>

#include "main_window_fixture.h"

TEST_F(MainWindowTest, OpensInItsDesignedState) {
    Tpd_form_probe& w = window();
    EXPECT_EQ(widget(w.form)->windowTitle(), "        duskline  utility");
    // The offscreen screen is smaller than 1431 x 1021: the designed size.
    EXPECT_EQ(w.form.client_width(), 960);
    EXPECT_EQ(w.form.client_height(), 640);
    EXPECT_EQ(w.display_image.bounds(), (Rect{30, 15, 900, 550}));
    EXPECT_EQ(w.top_marker_panel.bounds(), (Rect{30, 261, 900, 2}));
    EXPECT_EQ(w.bottom_marker_panel.bounds(), (Rect{30, 420, 900, 2}));
    EXPECT_EQ(w.darkness_label.text(), "+10");
    EXPECT_EQ(w.colour_label.text(), "+5");
    EXPECT_EQ(w.size_label.text(), "1350 x 825    67%");
    EXPECT_FALSE(w.progress_panel.visible());
    EXPECT_FALSE(w.cancel_button.visible());
    EXPECT_TRUE(w.show_progress_checkbox.checked());
    EXPECT_EQ(w.start_trackbar.position(), 2255);
    EXPECT_EQ(w.finish_trackbar.position(), 3700);
    EXPECT_EQ(w.intensity_trackbar.position(), 30);
    EXPECT_EQ(w.colour_trackbar.position(), 20);
    EXPECT_EQ(widget_as<QPushButton>(w.paste_button)->text(), "paste new  image");
    EXPECT_FALSE(w.result_form.visible());

    widget(w.form)->activateWindow();
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), widget(w.paste_button));
}

TEST_F(MainWindowTest, TabVisitsTheSlidersThenTheButtonsLeftToRight) {
    Tpd_form_probe& w = window();
    const duskline::platform::Control* expected[] = {
        &w.go_button,       &w.copy_button,    &w.show_progress_checkbox, &w.restore_button,
        &w.help_button,     &w.start_trackbar, &w.finish_trackbar,        &w.intensity_trackbar,
        &w.colour_trackbar, &w.paste_button};
    QWidget* at = widget(w.paste_button);
    for (const duskline::platform::Control* next : expected) {
        // Skips what takes no focus: the panels, the progress bar, hidden cancel.
        do
            at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisible() ||
               at->window() != widget(w.form));
        EXPECT_EQ(at, widget(*next)) << at->metaObject()->className();
    }
}

TEST_F(MainWindowTest, PicturesAreTheSampleAndIndependent) {
    Tpd_form_probe& w = window();
    EXPECT_EQ(w.image_width(), 1350);
    EXPECT_EQ(w.image_height(), 825);
    ASSERT_EQ(w.loaded_bitmap.width(), 1350);
    ASSERT_EQ(w.loaded_bitmap.height(), 825);
    EXPECT_TRUE(w.loaded_bitmap == w.working_bitmap);
    EXPECT_TRUE(w.loaded_bitmap == w.display_image.picture());
    // One decoded sample, shared until someone writes.
    EXPECT_TRUE(w.loaded_bitmap.shares_storage_with(w.display_image.picture()));

    const uint32_t before = w.loaded_bitmap.pixel(10, 700);
    w.working_bitmap.set_pixel(10, 700, before ^ 0x00FFFFFF);
    EXPECT_EQ(w.loaded_bitmap.pixel(10, 700), before);
    EXPECT_EQ(w.display_image.picture().pixel(10, 700), before);
}

TEST_F(MainWindowTest, ClosingReleasesThePictures) {
    Tpd_form_probe& w = window();
    w.form.close();
    EXPECT_TRUE(modals.seen.empty());
    w.FormDestroy();
    EXPECT_TRUE(w.loaded_bitmap.empty());
    EXPECT_TRUE(w.working_bitmap.empty());
}
