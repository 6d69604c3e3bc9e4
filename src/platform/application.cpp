#include "application.h"

#include <exception>

#include "events.h"

namespace duskline::platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_failure(std::current_exception());
        return false;
    }
}

} // namespace duskline::platform
