#include "ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "events.h"

namespace duskline::platform {

void post_to_ui_thread(std::function<void()> task) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [task = std::move(task)] { dispatch(task); },
        Qt::QueuedConnection);
}

} // namespace duskline::platform
