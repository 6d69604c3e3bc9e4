// The plain controls as the user sees them: fonts, the progress bar's fill,
// buttons clicked by mouse, keyboard and program.
#include "application_object.h"
#include "progress_bar_widget.h"
#include "widgets.h"

#include <functional>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "failure.h"

namespace duskline::platform::qt {
namespace {

class ControlsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { set_up_application(QStringLiteral("duskline")); }
};

TEST_F(ControlsTest, ApplicationSetUp) {
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name(), "windows");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "duskline");
}

TEST_F(ControlsTest, NamedFontsResolveToTheirStandIns) {
    struct Case {
        const char* family;
        int pixels;
        const char* resolved;
    };
    const Case cases[] = {{"Arial", 13, "Liberation Sans"},
                          {"Trebuchet MS", 15, "Liberation Sans"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        const QFontInfo info(pixel_font(c.family, c.pixels, true));
        EXPECT_EQ(info.family(), c.resolved);
        EXPECT_EQ(info.pixelSize(), c.pixels);
        EXPECT_TRUE(info.bold());
    }
}

TEST_F(ControlsTest, ProgressBarIsOneContinuousBarProportionalToItsPosition) {
    QWidget window;
    auto* bar = new ProgressBarWidget(&window, QRect(3, 3, 198, 14), 454);
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    bar->setValue(227); // half: 98 of the 196 pixels inside the 1-pixel edge
    const QImage image = bar->grab().toImage();
    const QRgb highlight = bar->palette().color(QPalette::Highlight).rgb();
    const int middle = image.height() / 2;
    for (int x = 1; x <= 98; ++x)
        ASSERT_EQ(image.pixel(x, middle), highlight) << "column " << x;
    EXPECT_NE(image.pixel(99, middle), highlight);
    EXPECT_NE(image.pixel(0, middle), highlight);
}

TEST_F(ControlsTest, PushButtonClickedByMouseKeyboardAndProgram) {
    QWidget window;
    std::function<void()> on_click;
    PushButtonWidget button(&window, QRect(610, 594, 100, 28), "copy image",
                            pixel_font("Arial", 15, true), on_click);
    int clicks = 0;
    on_click = [&] { ++clicks; };
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    button.click_from_program();
    EXPECT_EQ(clicks, 4);

    on_click = [] { throw FloatOverflow(); };
    EXPECT_THROW(button.click_from_program(), FloatOverflow);
}

TEST_F(ControlsTest, LabelIsOneOpaqueLineInTheParentsColour) {
    QWidget window;
    QLabel* label =
        make_label(&window, QRect(140, 575, 40, 16), "+10", pixel_font("Trebuchet MS", 15, true),
                   Qt::white, Qt::AlignLeft | Qt::AlignBottom);
    // The window may take its colour after its controls were made.
    QPalette grey;
    grey.setColor(QPalette::Window, QColor(96, 96, 96));
    window.setPalette(grey);
    EXPECT_EQ(label->geometry(), QRect(140, 575, 40, 16));
    EXPECT_FALSE(label->wordWrap());
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(96, 96, 96));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
}

} // namespace
} // namespace duskline::platform::qt
