/*
 * Gives each test a fresh shown main window and its probe, and checks shared by the form tests.
 * The probe is built on the form and holds references into it, so it is made after the form and
 * dropped before it. The failed-load check records the pictures, sizes and control placement, runs
 * a load with a set number of picture buffers to be had, then expects exactly one message and
 * everything as recorded.
 */
#include "main_window_fixture.h"

using duskline::Picture;

void MainWindowTest::SetUp() {
    duskline::test::set_up_application();
    form_ = std::make_unique<Tpd_form>();
    probe_ = std::make_unique<Tpd_form_probe>(*form_);
    form_->show();
    ASSERT_TRUE(duskline::test::wait_until_shown(*form_));
}

void MainWindowTest::TearDown() {
    // The probe's references point into the form, so the probe must go first.
    probe_.reset();
    form_.reset();
}

std::shared_ptr<int> MainWindowTest::count_resizes() {
    auto count = std::make_shared<int>(0);
    auto original = form_->on_resize;
    // The shared count lives on in the handler, so the caller reads every later resize; the old
    // handler still runs after each count.
    form_->on_resize = [count, original] {
        ++*count;
        original();
    };
    return count;
}

void MainWindowTest::click_go() {
    click(probe_->go_button);
}

void expect_failed_paste_changes_nothing(Tpd_form_probe& w, ModalWatch& modals, int64_t allocations,
                                         const std::string& message) {
    expect_failed_load_changes_nothing(w, modals, allocations, message,
                                       [&] { click(w.paste_button); });
}

void expect_dropped_photo_shown(Tpd_form_probe& w, ModalWatch& modals) {
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(w.image_width(), 300);
    EXPECT_EQ(w.image_height(), 200);
    EXPECT_EQ(w.display_image.bounds(), (Rect{67, 15, 825, 550}));
    EXPECT_EQ(w.size_label.text(), "300 x 200   275%");
    EXPECT_EQ(w.loaded_bitmap.pixel(5, 5), 9u | 8u << 8 | 7u << 16);
    EXPECT_EQ(duskline::test::clipboard_text(), "left alone");
}

void expect_failed_load_changes_nothing(Tpd_form_probe& w, ModalWatch& modals, int64_t allocations,
                                        const std::string& message,
                                        const std::function<void()>& load) {
    const Picture loaded = w.loaded_bitmap, working = w.working_bitmap;
    const duskline::Size display = size_of(w.display_image);
    const int client_width = w.form.client_width(), client_height = w.form.client_height();
    // Only the message the load itself shows is to be counted.
    modals.seen.clear();

    w.pixel_storage.fail_allocations_after(allocations);
    load();
    // Lifted before any ASSERT can return early, so later steps get memory again.
    w.pixel_storage.fail_allocations_after(-1);

    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].text, message);
    // The very buffers, not merely equal pixels, must remain.
    EXPECT_TRUE(w.loaded_bitmap.shares_storage_with(loaded));
    EXPECT_TRUE(w.working_bitmap.shares_storage_with(working));
    EXPECT_EQ(w.image_width(), 1350);
    EXPECT_EQ(w.image_height(), 825);
    EXPECT_EQ(size_of(w.display_image), display);
    EXPECT_TRUE(w.display_image.picture() == working);
    EXPECT_EQ(w.form.client_width(), client_width);
    EXPECT_EQ(w.form.client_height(), client_height);
    EXPECT_EQ(w.size_label.text(), "1350 x 825    67%");
    EXPECT_FALSE(duskline::test::wait_cursor_shown());
}
