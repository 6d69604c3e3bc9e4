// The main window as screen readers see it, through Qt's accessibility (the
// same interfaces its AT-SPI bridge serves): a named frame, every control
// named, the sliders with the values their read-outs and lines show, the
// progress bar with its value and the picture with its size.
#include <QAccessible>
#include <QAccessibleValueInterface>

#include "main_window_fixture.h"

namespace {

QAccessibleInterface* accessible(const duskline::platform::Control& control) {
    return QAccessible::queryAccessibleInterface(widget(control));
}

} // namespace

TEST_F(MainWindowTest, EveryControlHasANameAndARole) {
    Tpd_form_probe& w = window();
    struct Case {
        const duskline::platform::Control* control;
        QAccessible::Role role;
        const char* name;
    };
    const Case cases[] = {
        {&w.form, QAccessible::Window, "duskline utility"},
        {&w.start_trackbar, QAccessible::Slider, "white line"},
        {&w.finish_trackbar, QAccessible::Slider, "black line"},
        {&w.intensity_trackbar, QAccessible::Slider, "darken"},
        {&w.colour_trackbar, QAccessible::Slider, "colour"},
        {&w.go_button, QAccessible::Button, "GO"},
        {&w.paste_button, QAccessible::Button, "paste new  image"},
        {&w.copy_button, QAccessible::Button, "copy image"},
        {&w.restore_button, QAccessible::Button, "restore"},
        {&w.help_button, QAccessible::Button, "help"},
        {&w.show_progress_checkbox, QAccessible::CheckBox, "show progress"},
        {&w.progress_bar, QAccessible::ProgressBar, "progress"},
        {&w.display_image, QAccessible::Graphic, "picture"},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* a = accessible(*c.control);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->role(), c.role) << c.name;
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
    }
    EXPECT_EQ(accessible(w.display_image)->text(QAccessible::Description), "1350 x 825 pixels");
    put_picture_on_clipboard(64, 48);
    w.paste_button.click_from_program();
    EXPECT_EQ(accessible(w.display_image)->text(QAccessible::Description), "64 x 48 pixels");
}

TEST_F(MainWindowTest, SlidersReportTheirReadOutsAndRowsAndTheBarItsValue) {
    Tpd_form_probe& w = window();
    struct Case {
        const duskline::platform::Control* control;
        double value, minimum, maximum;
        const char* text;
    };
    // The sample is 825 rows high: 2255 of 5000 is row 372, 3700 row 610
    // (610.5 to even).
    const Case cases[] = {
        {&w.intensity_trackbar, 10, -20, 20, "+10"},
        {&w.colour_trackbar, 5, -15, 15, "+5"},
        {&w.start_trackbar, 372, 0, 825, "372"},
        {&w.finish_trackbar, 610, 0, 825, "610"},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* a = accessible(*c.control);
        QAccessibleValueInterface* value = a->valueInterface();
        ASSERT_NE(value, nullptr) << c.text;
        EXPECT_EQ(value->currentValue().toDouble(), c.value);
        EXPECT_EQ(value->minimumValue().toDouble(), c.minimum);
        EXPECT_EQ(value->maximumValue().toDouble(), c.maximum);
        EXPECT_EQ(a->text(QAccessible::Value), c.text);
    }

    // A screen reader sets a value as the read-out counts it.
    accessible(w.intensity_trackbar)->valueInterface()->setCurrentValue(-5);
    EXPECT_EQ(w.intensity_trackbar.position(), 15);
    EXPECT_EQ(w.darkness_label.text(), "-5");

    QAccessibleValueInterface* bar = accessible(w.progress_bar)->valueInterface();
    ASSERT_NE(bar, nullptr);
    w.progress_bar.set_value(123);
    EXPECT_EQ(bar->currentValue().toInt(), 123);
    EXPECT_EQ(bar->maximumValue().toInt(), w.progress_bar.maximum());
}
