// The application object: the last-resort boundary for failures.
//
// The program's handlers run through dispatch() (events.h), which reports
// their failures itself. A failure that escapes any other event processing
// (a paint or other event override of a control) is caught here, reported in
// the error box like a handler's failure, and the event counts as not handled:
// it never unwinds into the event loop.
#pragma once

#include <QApplication>

namespace duskline::platform {

class Application : public QApplication {
  public:
    // argc must outlive the application, as for QApplication.
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace duskline::platform
