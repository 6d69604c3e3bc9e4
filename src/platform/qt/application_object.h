// Qt's application object, with the program's last-resort boundary for
// failures (application.h), and the application-wide set-up of the Qt front
// end.
#pragma once

#include <QApplication>
#include <QString>

namespace duskline::platform::qt {

class ApplicationObject : public QApplication {
  public:
    // argc must outlive the application, as for QApplication.
    ApplicationObject(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Application-wide set-up: the classic unthemed "Windows" style with 24-pixel
// slider thumbs, fallbacks for the fonts the windows name, and the application
// title used as every message box's caption.
void set_up_application(const QString& title);

// What screen readers learn of the program's own widgets (accessibility.cpp):
// the windows are frames and dialogs, the sliders report the value their
// read-out shows, the progress bar its value.
void install_accessibility();

} // namespace duskline::platform::qt
