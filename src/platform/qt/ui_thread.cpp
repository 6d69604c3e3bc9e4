/*
 * Makes a poster that queues each task as a call on the application object, so dispatch() runs it
 * later on that object's thread.
 */
#include "ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "events.h"

namespace duskline::platform {

UiThreadPoster ui_thread_poster() {
    return [](std::function<void()> task) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [task = std::move(task)] { dispatch(task); },
            Qt::QueuedConnection);
    };
}

} // namespace duskline::platform
