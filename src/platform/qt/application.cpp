#include "application.h"

#include "application_object.h"
#include "events.h"
#include "program_icon.h"

namespace duskline::platform {

class Application::Native {
  public:
    Native(int& argc, char** argv) : application(argc, argv) {}
    qt::ApplicationObject application;
};

Application::Application(int& argc, char** argv, const std::string& title) {
    // The layout is in Qt's device-independent pixels: on a screen the
    // desktop scales (say to 200 %) Qt scales it, and the picture display
    // and the GO picture draw at the screen's own resolution.
    native_ = std::make_unique<Native>(argc, argv);
    qt::set_up_application(QString::fromStdString(title));
    QApplication::setWindowIcon(resources::program_icon());
}

Application::~Application() = default;

int Application::run() {
    return QApplication::exec();
}

} // namespace duskline::platform

namespace duskline::platform {

void process_messages() {
    run_event_loop([] { QCoreApplication::processEvents(); });
}

// A pass costs little with Qt: every one is made.
void process_messages_while_working() {
    process_messages();
}

} // namespace duskline::platform
