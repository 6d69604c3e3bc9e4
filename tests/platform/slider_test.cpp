// When a slider raises on_change: program settings, keys, drags, channel clicks.
#include "slider_widget.h"

#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "application_object.h"
#include "failure.h"

namespace duskline::platform::qt {
namespace {

// Exposes where the style draws the thumb, so the mouse can find it.
class ProbedSlider : public SliderWidget {
  public:
    using SliderWidget::SliderWidget;
    // Fills a style option from the slider's own state and asks the current style for the handle's
    // rectangle, so the mouse is aimed where the thumb is really drawn rather than at a computed
    // place.
    QRect thumb() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

// The darken slider: horizontal, 0 to 40, at 30, ticks above; every raise
// records the position the handler reads.
class SliderTest : public ::testing::Test {
  protected:
    // Runs once before the suite, so the application object exists before any slider is built.
    static void SetUpTestSuite() { set_up_application(QStringLiteral("duskline")); }

    // The handler is assigned after the slider is built; the tests rely on the slider calling this
    // very on_change object, so each raise appends the position the slider reports at that moment.
    SliderTest() {
        slider.setGeometry(0, 0, 200, 30);
        on_change = [this] { raised.push_back(slider.position()); };
    }

    // Waits until the slider is exposed and gives it focus so key events go to it; raised is
    // emptied last, so nothing raised while showing is counted.
    void show() {
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
        slider.activateWindow();
        slider.setFocus();
        raised.clear();
    }

    std::function<void()> on_change;
    // Declared after on_change so that the function object already exists when the slider is
    // handed it.
    ProbedSlider slider{Qt::Horizontal, 40, 30, true, nullptr, on_change};
    std::vector<int> raised;
};

TEST_F(SliderTest, CreationRaisesNothing) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(slider.position(), 30);
    EXPECT_EQ(slider.max(), 40);
}

// A repeated value raises nothing; out-of-range values are clamped first, so 99 becomes 40 and -4
// becomes 0, each a change from the last and each raised once.
TEST_F(SliderTest, SetPositionRaisesOnceInsideTheSetterAndOnlyOnAChange) {
    slider.set_position(35);
    EXPECT_EQ(raised, std::vector<int>{35});
    slider.set_position(35);
    EXPECT_EQ(raised, std::vector<int>{35});
    slider.set_position(99); // held within 0..max
    slider.set_position(-4);
    EXPECT_EQ(raised, (std::vector<int>{35, 40, 0}));
}

// The handler is swapped after construction and its throw passes out of set_position, yet the new
// position was already stored before the raise.
TEST_F(SliderTest, FailureOfTheRaisedHandlerIsThrownFromTheSetter) {
    on_change = [] { throw IntegerOverflow(); };
    EXPECT_THROW(slider.set_position(12), IntegerOverflow);
    EXPECT_EQ(slider.position(), 12); // the thumb stays where it was put
}

TEST_F(SliderTest, EveryNavigationKeyRaisesAndItsReleaseRaisesAgain) {
    show();
    struct Case {
        const char* name;
        Qt::Key key;
        int from, to;
    };
    // Page keys move by one position, like the arrows, and page down goes towards 0 here; the last
    // three cases start at an end, where the key moves nothing but must still raise.
    const Case cases[] = {
        {"right", Qt::Key_Right, 30, 31},        {"left", Qt::Key_Left, 30, 29},
        {"page down", Qt::Key_PageDown, 30, 29}, {"page up", Qt::Key_PageUp, 30, 31},
        {"home", Qt::Key_Home, 30, 0},           {"end", Qt::Key_End, 30, 40},
        {"home at 0", Qt::Key_Home, 0, 0},       {"end at max", Qt::Key_End, 40, 40},
        {"left at 0", Qt::Key_Left, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider.set_position(c.from);
        raised.clear();
        QTest::keyPress(&slider, c.key);
        ASSERT_FALSE(raised.empty()); // also when the position stays
        EXPECT_EQ(raised.back(), c.to);
        // The release is checked against the count after the press, so a press that raises several
        // times still expects exactly one more raise at release.
        const size_t on_press = raised.size();
        QTest::keyRelease(&slider, c.key);
        EXPECT_EQ(raised.size(), on_press + 1);
        EXPECT_EQ(raised.back(), c.to);
    }
}

TEST_F(SliderTest, DragRaisesForEveryStepAndAtTheReleaseEvenWithoutAChange) {
    show();
    QPoint at = slider.thumb().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, at);
    EXPECT_TRUE(raised.empty());
    // Each 5-pixel move must carry the thumb past at least one position and raise with the value
    // the slider now holds.
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const int before = slider.position();
        const size_t raises = raised.size();
        at += QPoint(5, 0); // a little more than one position of 40 in 200 pixels
        QTest::mouseMove(&slider, at);
        ASSERT_GT(slider.position(), before);
        ASSERT_GT(raised.size(), raises);
        EXPECT_EQ(raised.back(), slider.position());
    }
    // The release moves nothing, yet it must add exactly one raise.
    const size_t raises = raised.size();
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
    EXPECT_EQ(raised.size(), raises + 1);

    // A press and release on the thumb that moves nothing still raises.
    raised.clear();
    // The thumb is looked up again because the drag has moved it.
    at = slider.thumb().center();
    QTest::mouseClick(&slider, Qt::LeftButton, {}, at);
    EXPECT_EQ(raised, std::vector<int>{slider.position()});
}

TEST_F(SliderTest, ChannelClickRaisesForTheStepAndForTheRelease) {
    show();
    // Twenty pixels past the thumb's right edge is in the channel, on the side of the maximum.
    const QPoint right_of_thumb(slider.thumb().right() + 20, slider.thumb().center().y());
    QTest::mousePress(&slider, Qt::LeftButton, {}, right_of_thumb);
    // A press in the channel raises once for the page step, and the release raises again with the
    // same value.
    EXPECT_EQ(raised, std::vector<int>{31}); // one page of 1
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, right_of_thumb);
    EXPECT_EQ(raised, (std::vector<int>{31, 31}));
}

TEST_F(SliderTest, ThumbIs24PixelsLong) {
    EXPECT_EQ(slider.thumb().width(), 24);
}

TEST(VerticalSliderTest, ZeroIsAtTheTopAndDownMovesTowardsMax) {
    std::function<void()> on_change;
    // 5000 positions over 580 pixels, starting at 0 with no ticks; this slider is never shown, so
    // the thumb's place comes from its geometry alone.
    ProbedSlider slider(Qt::Vertical, 5000, 0, false, nullptr, on_change);
    slider.setGeometry(0, 0, 26, 580);
    EXPECT_EQ(slider.tickPosition(), QSlider::NoTicks);
    EXPECT_LT(slider.thumb().top(), 5);
    std::vector<int> raised;
    // Attached only after construction, so building the slider records nothing; it captures slider
    // and raised by reference, and both live until the test ends.
    on_change = [&] { raised.push_back(slider.position()); };
    QTest::keyClick(&slider, Qt::Key_Down);
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised.front(), 1);
    slider.set_position(5000);
    // At the maximum the thumb must reach within 5 pixels of the bottom, the counterpart of the
    // top check for 0.
    EXPECT_GT(slider.thumb().bottom(), 575);
}

} // namespace
} // namespace duskline::platform::qt
