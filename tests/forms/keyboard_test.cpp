// The main window and its result dialog from the keyboard alone (the Tab
// round is start-up's test): the keys of the buttons, the page keys of the
// sliders, a caption that toggles its check box, a focus frame that can be
// seen, and the focus where the user left it after every dialog and menu.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

#include "main_window_fixture.h"

using duskline::Picture;
using duskline::test::at_next_message_pass;
using duskline::test::has_focus;
using duskline::test::press_key_where_focused;
using duskline::test::shot_of;

// The window active, as the user finds it (keys reach the focus of the
// active window alone).
class KeyboardTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        duskline::test::activate(window().form);
    }
};

TEST_F(KeyboardTest, GoRunsFromItsKeysAndTheDialogAnswersFromTheKeyboard) {
    Tpd_form_probe& w = window();
    const Picture before = w.working_bitmap;
    struct Case {
        const char* name;
        Key key;
        bool ctrl;
        int tabs_in_dialog; // 0: "yes  -  copy image", 1: "yes", 2: "no  -  undo"
        bool kept;
    };
    const Case cases[] = {
        {"Space on GO, undone", Key::space, false, 2, false},
        {"Return on GO, kept", Key::enter, false, 1, true},
        {"Ctrl+Return anywhere, kept and copied", Key::enter, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.restore_button.click_from_program();
        if (c.ctrl)
            w.intensity_trackbar.set_focus();
        else
            w.go_button.set_focus();
        const size_t seen = modals.seen.size();
        modals.then(ModalWatch::tabs_then_enter(c.tabs_in_dialog));
        press_key_where_focused(c.key, c.ctrl);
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
    duskline::test::EveryMessagePass slow_passes(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    bool pressed = false;
    const duskline::test::ProgressWatch watch(w.progress_bar, [&](int value) {
        if (pressed || value == 0 || value >= w.progress_bar.maximum() - 2)
            return;
        pressed = true;
        slow_passes.stop();
        // As the user's key, it arrives in the run's next message pass.
        at_next_message_pass([] { press_key_where_focused(Key::escape); });
    });
    w.go_button.set_focus();
    press_key_where_focused(Key::space);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(modals.seen.empty()); // no "good result?"
    EXPECT_TRUE(w.working_bitmap == before);
    EXPECT_FALSE(w.run_busy());

    // Outside a run Escape does nothing.
    press_key_where_focused(Key::escape);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_TRUE(w.working_bitmap == before);
}

TEST_F(KeyboardTest, CtrlVPastesAndCtrlCCopies) {
    Tpd_form_probe& w = window();
    put_picture_on_clipboard(64, 48);
    w.start_trackbar.set_focus();
    press_key_where_focused(Key::v, true);
    EXPECT_EQ(w.loaded_bitmap.width(), 64);
    EXPECT_EQ(w.working_bitmap.height(), 48);

    press_key_where_focused(Key::c, true);
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].text, copied_message);
}

TEST_F(KeyboardTest, PageKeysMoveALineByAFiftiethAndAStrengthByFive) {
    Tpd_form_probe& w = window();
    // Each desktop's own horizontal slider: Windows' track bar pages towards
    // its left end with Page Up, Qt's towards its right end.
#ifdef _WIN32
    constexpr int page_up = -5;
#else
    constexpr int page_up = 5;
#endif
    struct Case {
        const char* name;
        duskline::platform::Slider* slider;
        Key key;
        int from, to;
    };
    const Case cases[] = {
        {"white line, PageDown", &w.start_trackbar, Key::page_down, 2255, 2355},
        {"black line, PageUp", &w.finish_trackbar, Key::page_up, 3700, 3600},
        {"black line, Up", &w.finish_trackbar, Key::up, 3700, 3699},
        {"black line, Left", &w.finish_trackbar, Key::left, 3700, 3699},
        {"black line, Right", &w.finish_trackbar, Key::right, 3700, 3701},
        {"darken, PageUp", &w.intensity_trackbar, Key::page_up, 30, 30 + page_up},
        {"colour, PageDown", &w.colour_trackbar, Key::page_down, 20, 20 - page_up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.slider->set_position(c.from);
        c.slider->set_focus();
        press_key_where_focused(c.key);
        EXPECT_EQ(c.slider->position(), c.to);
    }
    // A page of the white line moves it a fiftieth of the display down.
    w.start_trackbar.set_position(2500);
    const int top = w.top_marker_panel.top();
    w.start_trackbar.set_focus();
    press_key_where_focused(Key::page_down);
    EXPECT_NEAR(w.top_marker_panel.top() - top, w.display_image.height() / 50.0, 1);
}

TEST_F(KeyboardTest, ClickOnTheCaptionTogglesShowProgress) {
    Tpd_form_probe& w = window();
    ASSERT_TRUE(w.show_progress_checkbox.checked());
    click(w.Label1);
    EXPECT_FALSE(w.show_progress_checkbox.checked());
    click(w.Label1);
    EXPECT_TRUE(w.show_progress_checkbox.checked());
}

namespace {

// Relative luminance and contrast as the accessibility guidelines define them.
double luminance(uint32_t rgb) {
    auto channel = [](uint32_t v) {
        const double s = (v & 0xFF) / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}
double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST_F(KeyboardTest, FocusIsDrawnAtLeastThreeToOneAgainstWhatSurroundsIt) {
    Tpd_form_probe& w = window();
    const duskline::platform::Control* controls[] = {
        &w.start_trackbar, &w.intensity_trackbar,     &w.paste_button,
        &w.go_button,      &w.show_progress_checkbox, &w.help_button};
    for (size_t i = 0; i < std::size(controls); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        const duskline::platform::Control& control = *controls[i];
        w.colour_trackbar.set_focus();
        const duskline::test::Shot without = shot_of(control);
        const_cast<duskline::platform::Control&>(control).set_focus();
        const duskline::test::Shot with = shot_of(control);
        ASSERT_EQ(with.width, without.width);
        ASSERT_EQ(with.height, without.height);
        // The pixels the focus changed: enough of them to go round the
        // control, each at least 3:1 from the pixel it replaced.
        int changed = 0, strong = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x)
                if (with.at(x, y) != without.at(x, y)) {
                    ++changed;
                    strong += contrast(with.at(x, y), without.at(x, y)) >= 3;
                }
        const int round = 2 * (with.width + with.height) - 40;
        EXPECT_GE(strong, round) << changed << " pixels changed";
    }
}

// After a dialog, a message box or the picture's menu has closed, the keys go
// on from the control that had the focus: the next Tab goes to the control
// after it, and nothing is left drawn of a focus elsewhere.
TEST_F(KeyboardTest, TheFocusComesBackWhereItWasAfterEveryDialogAndMenu) {
    Tpd_form_probe& w = window();
    struct Case {
        const char* name;
        duskline::platform::Control* focused;
        duskline::platform::Control* next; // in the Tab round
        std::function<void()> open;
        ModalWatch::Answer answer; // nothing: the watch's own (OK, a menu dismissed)
        size_t windows;            // modal windows and menus seen
    };
    const auto press = [](Key key, bool ctrl = false) {
        return [key, ctrl] { press_key_where_focused(key, ctrl); };
    };
    const Case cases[] = {
        {"result dialog, yes", &w.go_button, &w.copy_button, press(Key::space),
         ModalWatch::click("yes"), 1},
        {"result dialog, no  -  undo", &w.go_button, &w.copy_button, press(Key::enter),
         ModalWatch::click("no  -  undo"), 1},
        {"result dialog, yes  -  copy image, then its message", &w.go_button, &w.copy_button,
         press(Key::space), ModalWatch::click("yes  -  copy image"), 2},
        {"message box", &w.copy_button, &w.show_progress_checkbox, press(Key::space), {}, 1},
        {"error box",
         &w.paste_button,
         &w.go_button,
         [&] {
             duskline::test::put_text_on_clipboard("no picture");
             press_key_where_focused(Key::space);
         },
         {},
         1},
        {"open dialog cancelled", &w.intensity_trackbar, &w.colour_trackbar, press(Key::o, true),
         ModalWatch::close_window(), 1},
        {"save dialog cancelled", &w.colour_trackbar, &w.paste_button, press(Key::s, true),
         ModalWatch::close_window(), 1},
        {"picture's menu dismissed",
         &w.restore_button,
         &w.help_button,
         [&] { duskline::test::open_context_menu(w.display_image); },
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        duskline::test::activate(w.form);
        c.focused->set_focus();
        ASSERT_TRUE(has_focus(*c.focused));
        modals.seen.clear();
        if (c.answer.close || !c.answer.button.empty())
            modals.then(c.answer);
        c.open();
        EXPECT_EQ(modals.seen.size(), c.windows);
        modals.answers.clear();
        duskline::test::let_messages_through(20);

        // Between the two labels along the bottom edge, the window's own grey.
        const duskline::test::Shot shown = shot_of(w.form);
        const int bottom = shown.height - 1;
        int framed = 0;
        for (int x = 200; x < 700; ++x)
            framed += shown.at(x, bottom) != 0x606060;
        EXPECT_EQ(framed, 0) << "pixels drawn along the bottom edge";

        press_key_where_focused(Key::tab);
        EXPECT_TRUE(has_focus(*c.next)) << "Tab went elsewhere";
    }
}
