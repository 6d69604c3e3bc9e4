// The window's client size, its resize handler and the anchors.
#include "form_widget.h"

#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "failure.h"

namespace duskline::platform::qt {
namespace {

// A window of the designed 960 x 640 with one control of each anchor kind,
// recording the client size and the anchored places at every on_resize.
class FormTest : public ::testing::Test {
  protected:
    // One sample per on_resize call: the client size the handler saw and where the two
    // bottom-anchored controls stood at that moment, so a test can tell whether the anchors moved
    // before or after the handler ran.
    struct Run {
        int width, height;
        QPoint left_bottom, right_bottom;
    };

    // The geometries fill the 960 x 640 client area, so each anchored offset is fixed here; for
    // example, the corner label's right edge sits 2 pixels in from the right (780 + 178 = 958) and
    // its top sits 16 pixels up from the bottom (640 - 624).
    FormTest() {
        paste_button->setGeometry(384, 594, 138, 28);
        corner_label->setGeometry(780, 624, 178, 16);
        progress_panel->setGeometry(38, 538, 270, 20);
        display->setGeometry(30, 15, 900, 550);
        form.anchor(paste_button, Anchor::left_bottom);
        form.anchor(corner_label, Anchor::right_bottom);
        form.anchor(progress_panel, Anchor::left_bottom);
        form.anchor(display, Anchor::left_top);
        // The handler is assigned after the form is built, and the failure test later assigns
        // another one, so the form must call whatever on_resize holds when a resize happens.
        on_resize = [this] {
            runs.push_back({form.client_width(), form.client_height(), paste_button->pos(),
                            corner_label->pos()});
        };
    }

    // Declared before form so that both functions exist when the form is constructed with them.
    std::function<void()> on_resize, on_close;
    FormWidget form{960, 640, on_resize, on_close};
    QWidget* paste_button = new QWidget(&form);
    QWidget* corner_label = new QWidget(&form);
    QWidget* progress_panel = new QWidget(&form);
    QWidget* display = new QWidget(&form);
    std::vector<Run> runs;
};

TEST_F(FormTest, SettingTheSizeItHasDoesNothing) {
    form.set_client_width(960);
    form.set_client_height(640);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(paste_button->pos(), QPoint(384, 594));
}

TEST_F(FormTest, WidthThenHeightAreTwoSynchronousRunsWithTheAnchorsAlreadyApplied) {
    form.set_client_width(1410);
    ASSERT_EQ(runs.size(), 1u); // inside the setter
    EXPECT_EQ(runs[0].width, 1410);
    EXPECT_EQ(runs[0].height, 640);
    // A right-bottom anchor keeps the distance to the right edge: 780 + (1410 - 960) = 1230; the
    // height is still 640, so y stays 624.
    EXPECT_EQ(runs[0].right_bottom, QPoint(1230, 624));

    form.set_client_height(915);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].height, 915);
    // A left-bottom anchor moves only vertically: 594 + (915 - 640) = 869.
    EXPECT_EQ(runs[1].left_bottom, QPoint(384, 869));
    EXPECT_EQ(form.size(), QSize(1410, 915));

    EXPECT_EQ(paste_button->pos(), QPoint(384, 869));
    EXPECT_EQ(corner_label->pos(), QPoint(1230, 899));
    EXPECT_EQ(progress_panel->pos(), QPoint(38, 813));
    // A left-top anchor never moves.
    EXPECT_EQ(display->pos(), QPoint(30, 15));

    // The window system's echo of these sizes runs nothing more.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(FormTest, ResizeByTheWindowSystemRunsOnceWithAnchors) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.windowHandle()->resize(1000, 700); // as a drag of the border would
    // The window system delivers the resize later, so this waits for the first run; the
    // processEvents that follows checks that no second run arrives.
    QTRY_COMPARE(runs.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].width, 1000);
    EXPECT_EQ(runs[0].height, 700);
    EXPECT_EQ(form.client_width(), 1000);
    // Width grows by 40 and height by 60: the paste button goes to 594 + 60 = 654, and the corner
    // label to 780 + 40 = 820 and 624 + 60 = 684.
    EXPECT_EQ(runs[0].left_bottom, QPoint(384, 654));
    EXPECT_EQ(runs[0].right_bottom, QPoint(820, 684));
}

TEST_F(FormTest, FailureInOnResizeEndsTheSettersCaller) {
    on_resize = [] { throw IntegerOverflow(); };
    // The exception passes out of the setter to its caller.
    EXPECT_THROW(form.set_client_width(1410), IntegerOverflow);
    // What changed before the failure stays changed.
    EXPECT_EQ(form.client_width(), 1410);
    EXPECT_EQ(corner_label->pos(), QPoint(1230, 624));
}

TEST(FormPlacementTest, CentredWithFrameWhenFirstShownAndRaisedToZero) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        QSize client;
    };
    // One window fits inside the screen and the other is larger; for the larger one, the max(0,
    // ...) below puts the frame at the screen's top-left corner instead of a negative offset.
    const Case cases[] = {
        {"smaller than the screen", QSize(screen.width() / 2 + 1, screen.height() / 3 + 1)},
        {"larger than the screen", screen.size() + QSize(160, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> nothing;
        FormWidget form(c.client.width(), c.client.height(), nothing, nothing);
        form.centre_when_first_shown();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const QRect frame = form.frameGeometry();
        // The frame, not the client area, is what is centred.
        EXPECT_EQ(frame.left(), screen.left() + std::max(0, (screen.width() - frame.width()) / 2));
        EXPECT_EQ(frame.top(), screen.top() + std::max(0, (screen.height() - frame.height()) / 2));

        // Not placed again when shown later.
        form.hide();
        // Moved by hand while hidden; the check after it shows that centre_when_first_shown does
        // not override this on a second show.
        form.move(screen.topLeft() + QPoint(3, 4));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.frameGeometry().topLeft(), screen.topLeft() + QPoint(3, 4));
    }
}

} // namespace
} // namespace duskline::platform::qt
