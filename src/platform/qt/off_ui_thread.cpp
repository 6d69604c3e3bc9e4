#include "off_ui_thread.h"

#include <QEventLoop>
#include <QMetaObject>

#include "events.h"

namespace duskline::platform {

void run_off_ui_thread(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr failure;
    // The end is posted behind whatever is pending already, so that what
    // was pending goes through first.
    std::thread worker = start_off_ui_thread(work, failure, [&loop] {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop also ends when the application is asked to quit; the work
    // is waited for all the same.
    run_event_loop([&] { loop.exec(); });
    if (worker.joinable())
        worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace duskline::platform
