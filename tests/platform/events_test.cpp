// How handlers nest, how their failures end them, and the two message boxes.
#include "events.h"

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include "application_object.h"
#include "failure.h"
#include "message_box.h"
#include "modal_watch.h"

namespace duskline::platform {
namespace {

using duskline::test::ModalWatch;

class EventsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { qt::set_up_application(QStringLiteral("duskline")); }
    std::vector<std::string> trace;
};

TEST_F(EventsTest, FailureInNestedDirectHandlerEndsEveryCallerAndShowsOneBox) {
    // An event handler sets a value whose handler sets another (a pushed
    // slider); the innermost fails.
    ModalWatch boxes;
    auto innermost = [&] {
        trace.push_back("innermost");
        throw IntegerOverflow();
    };
    auto middle = [&] {
        trace.push_back("middle");
        call_directly([&] { dispatch(innermost); });
        trace.push_back("middle after its setter");
    };
    auto outer = [&] {
        trace.push_back("outer");
        call_directly([&] { dispatch(middle); });
        trace.push_back("outer after its setter");
    };
    dispatch(outer); // as the event loop runs it

    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "middle", "innermost"}));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Integer overflow.");
    EXPECT_EQ(boxes.seen[0].title, "duskline");
    EXPECT_EQ(boxes.seen[0].icon, duskline::test::BoxIcon::stop);
    EXPECT_EQ(boxes.seen[0].buttons, std::vector<std::string>{"OK"});
}

TEST_F(EventsTest, CallDirectlyThrowsTheNestedFailureToItsCaller) {
    auto failing = [] { throw RangeCheckError(); };
    EXPECT_THROW(call_directly([&] { dispatch(failing); }), RangeCheckError);
    // With the failure gone, a later handler of the event loop is reported
    // again rather than kept for a caller that no longer waits.
    ModalWatch boxes;
    dispatch(failing);
    EXPECT_EQ(boxes.seen.size(), 1u);
}

TEST_F(EventsTest, HandlerInsideMessagePassReportsItsOwnFailureAndCallerGoesOn) {
    // The message pass runs inside a directly called handler, as a darkening
    // run's passes may; the handler run by the pass is not called directly.
    ModalWatch boxes;
    auto run = [&] {
        QTimer::singleShot(0, [&] {
            dispatch([&] {
                trace.push_back("clicked during the pass");
                throw std::runtime_error("Access violation");
            });
        });
        process_messages();
        trace.push_back("run goes on");
    };
    auto outer = [&] {
        call_directly([&] { dispatch(run); });
        trace.push_back("caller goes on");
    };
    dispatch(outer);

    EXPECT_EQ(trace, (std::vector<std::string>{"clicked during the pass", "run goes on",
                                               "caller goes on"}));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, "Access violation.");
}

TEST_F(EventsTest, FailureMessages) {
    struct Case {
        const char* name;
        std::exception_ptr failure;
        std::string message;
    };
    const Case cases[] = {
        {"program failure", std::make_exception_ptr(FloatZeroDivide()),
         "Floating point division by zero"},
        {"memory", std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
        {"other standard", std::make_exception_ptr(std::logic_error("Clipboard busy")),
         "Clipboard busy"},
        {"not a standard exception", std::make_exception_ptr(42), "Unknown failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_message(c.failure), c.message);
    }
}

TEST_F(EventsTest, ShowMessageIsAPlainCentredBoxWithOneOkButton) {
    ModalWatch boxes;
    ShowMessage("copied.\r\rIt can now be pasted.\r\nDone");
    ASSERT_EQ(boxes.seen.size(), 1u);
    const auto& box = boxes.seen[0];
    EXPECT_EQ(box.title, "duskline");
    EXPECT_EQ(box.icon, duskline::test::BoxIcon::none);
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(box.ok_is_default);
    EXPECT_TRUE(box.ok_is_escape);
    // Two carriage returns leave an empty line; CR LF is one line break.
    EXPECT_EQ(box.text, "copied.\n\nIt can now be pasted.\nDone");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(box.frame.left, std::max(0, (screen.width() - box.frame.width) / 2));
    EXPECT_EQ(box.frame.top, std::max(0, (screen.height() - box.frame.height) / 2));
}

TEST_F(EventsTest, EscClosesShowMessage) {
    ModalWatch boxes(/*answer_with_escape=*/true);
    ShowMessage("error: no image has been copied for pasting here");
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_TRUE(boxes.seen[0].closed_by_escape);
}

} // namespace
} // namespace duskline::platform
