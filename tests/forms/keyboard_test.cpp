// The main window and its result dialog from the keyboard alone (the Tab
// round is start-up's test): the keys of the buttons, the page keys of the sliders, a caption
// that toggles its check box, and a focus frame that can be seen.
#include <chrono>
#include <cmath>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include "main_window_fixture.h"
#include "progress_bar_widget.h"

using duskline::Picture;
using duskline::platform::qt::ProgressBarWidget;

namespace {

QWidget* main_window = nullptr;

// Where a key goes: the focus of the modal window up, else of the main
// window. The offscreen platform has no window manager to give the main
// window its activation back after a modal window closes; without it the
// window's shortcuts would not answer, so the test gives it back.
QWidget* focus() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget();
    if (QApplication::activeWindow() != main_window)
        QApplication::setActiveWindow(main_window);
    return main_window->focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_NE(focus(), nullptr);
    QTest::keyClick(focus(), Qt::Key(key), modifiers);
}

} // namespace

class KeyboardTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        main_window = widget(*form());
        QApplication::setActiveWindow(main_window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*form())));
    }
};

TEST_F(KeyboardTest, GoRunsFromItsKeysAndTheDialogAnswersFromTheKeyboard) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int tabs_in_dialog; // 0: "yes  -  copy image", 1: "yes", 2: "no  -  undo"
        bool kept;
    };
    const Case cases[] = {
        {"Space on GO, undone", Qt::Key_Space, Qt::NoModifier, 2, false},
        {"Return on GO, kept", Qt::Key_Return, Qt::NoModifier, 1, true},
        {"Ctrl+Return anywhere, kept and copied", Qt::Key_Return, Qt::ControlModifier, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.restore_button.click_from_program();
        if (c.modifiers == Qt::NoModifier)
            w.go_button.set_focus();
        else
            w.intensity_trackbar.set_focus();
        const size_t seen = modals.seen.size();
        modals.then(ModalWatch::tabs_then_enter(c.tabs_in_dialog));
        press(c.key, c.modifiers);
        ASSERT_GE(modals.seen.size(), seen + 1);
        EXPECT_EQ(modals.seen[seen].title, "    finished");
        EXPECT_EQ(w.working_bitmap == before, !c.kept);
        if (c.tabs_in_dialog == 0) {
            ASSERT_EQ(modals.seen.size(), seen + 2);
            EXPECT_EQ(modals.seen[seen + 1].text, copied_message);
        }
    }
}

TEST_F(KeyboardTest, EscapeCancelsARunAndOnlyARun) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    ASSERT_TRUE(w.show_progress_checkbox.checked());
    // Message passes that take a while, so that the run is far from its
    // last row when the key comes.
    QTimer slow_passes;
    slow_passes.setInterval(0);
    QObject::connect(&slow_passes, &QTimer::timeout,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    slow_passes.start();
    bool pressed = false;
    QObject::connect(widget_as<ProgressBarWidget>(w.progress_bar), &ProgressBarWidget::valueChanged,
                     widget(w.form), [&](int value) {
                         if (pressed || value == 0 || value >= w.progress_bar.maximum() - 2)
                             return;
                         pressed = true;
                         slow_passes.stop();
                         // As the user's key, it arrives in the run's next message pass.
                         QTimer::singleShot(0, widget(w.form), [] { press(Qt::Key_Escape); });
                     });
    w.go_button.set_focus();
    press(Qt::Key_Space);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(modals.seen.empty()); // no "good result?"
    EXPECT_TRUE(w.working_bitmap == before);
    EXPECT_FALSE(w.run_busy());

    // Outside a run Escape does nothing.
    press(Qt::Key_Escape);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(w.working_bitmap == before);
}

TEST_F(KeyboardTest, CtrlVPastesAndCtrlCCopies) {
    Tpd_form_probe& w = window();
    put_picture_on_clipboard(64, 48);
    w.start_trackbar.set_focus();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.loaded_bitmap.width(), 64);
    EXPECT_EQ(w.working_bitmap.height(), 48);

    press(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].text, copied_message);
}

TEST_F(KeyboardTest, PageKeysMoveALineByAFiftiethAndAStrengthByFive) {
    Tpd_form_probe& w = window();
    struct Case {
        const char* name;
        duskline::platform::Slider* slider;
        int key;
        int from, to;
    };
    const Case cases[] = {
        {"white line, PageDown", &w.start_trackbar, Qt::Key_PageDown, 2255, 2355},
        {"black line, PageUp", &w.finish_trackbar, Qt::Key_PageUp, 3700, 3600},
        {"black line, Up", &w.finish_trackbar, Qt::Key_Up, 3700, 3699},
        {"black line, Left", &w.finish_trackbar, Qt::Key_Left, 3700, 3699},
        {"black line, Right", &w.finish_trackbar, Qt::Key_Right, 3700, 3701},
        {"darken, PageUp", &w.intensity_trackbar, Qt::Key_PageUp, 30, 35},
        {"colour, PageDown", &w.colour_trackbar, Qt::Key_PageDown, 20, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.slider->set_position(c.from);
        c.slider->set_focus();
        press(c.key);
        EXPECT_EQ(c.slider->position(), c.to);
    }
    // A page of the white line moves it a fiftieth of the display down.
    w.start_trackbar.set_position(2500);
    const int top = w.top_marker_panel.top();
    w.start_trackbar.set_focus();
    press(Qt::Key_PageDown);
    EXPECT_NEAR(w.top_marker_panel.top() - top, w.display_image.height() / 50.0, 1);
}

TEST_F(KeyboardTest, ClickOnTheCaptionTogglesShowProgress) {
    Tpd_form_probe& w = window();
    ASSERT_TRUE(w.show_progress_checkbox.checked());
    QTest::mouseClick(widget(w.Label1), Qt::LeftButton);
    EXPECT_FALSE(w.show_progress_checkbox.checked());
    QTest::mouseClick(widget(w.Label1), Qt::LeftButton);
    EXPECT_TRUE(w.show_progress_checkbox.checked());
}

namespace {

// Relative luminance and contrast as the accessibility guidelines define them.
double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST_F(KeyboardTest, FocusIsDrawnAtLeastThreeToOneAgainstWhatSurroundsIt) {
    Tpd_form_probe& w = window();
    duskline::platform::Control* controls[] = {&w.start_trackbar,         &w.intensity_trackbar,
                                               &w.paste_button,           &w.go_button,
                                               &w.show_progress_checkbox, &w.help_button};
    for (auto* control : controls) {
        QWidget* shown = widget(*control);
        SCOPED_TRACE(shown->metaObject()->className());
        w.colour_trackbar.set_focus();
        const QImage without = shown->grab().toImage();
        control->set_focus();
        const QImage with = shown->grab().toImage();
        ASSERT_EQ(with.size(), without.size());
        // The pixels the focus changed: enough of them to go round the
        // control, each at least 3:1 from the pixel it replaced.
        int changed = 0, strong = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++changed;
                    strong += contrast(with.pixel(x, y), without.pixel(x, y)) >= 3;
                }
        const int round = 2 * (with.width() + with.height()) - 40;
        EXPECT_GE(strong, round) << changed << " pixels changed";
    }
}
