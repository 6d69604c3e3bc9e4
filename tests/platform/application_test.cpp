// The application object as the last boundary: a failure escaping an event
// outside the program's handlers is reported and the program goes on. This
// binary makes its own Application instead of the shared test main's.
#include "application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "failure.h"
#include "modal_watch.h"
#include "offscreen_platform.h"

namespace duskline::platform {
namespace {

// A control whose own event processing fails on a user event.
class FailingWidget : public QWidget {
  public:
    int events_after_failure = 0;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw RangeCheckError();
        if (event->type() == QEvent::User + 1)
            ++events_after_failure;
        return QWidget::event(event);
    }
};

TEST(ApplicationTest, FailureEscapingAnEventIsReportedAndTheLoopGoesOn) {
    duskline::test::ModalWatch boxes;
    FailingWidget widget;
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::processEvents();

    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Range check error.");
    EXPECT_EQ(boxes.seen[0].title, "duskline");
    EXPECT_EQ(boxes.seen[0].icon, duskline::test::BoxIcon::stop);
    EXPECT_EQ(widget.events_after_failure, 1);
}

} // namespace
} // namespace duskline::platform

int main(int argc, char** argv) {
    duskline::test::use_offscreen_platform();
    duskline::platform::Application app(argc, argv, "duskline");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
