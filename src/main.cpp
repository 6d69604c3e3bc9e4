// duskline: darkens the foreground of a photograph with a ramp between two
// guide lines. Start-up: the application, its title, the main window (which
// makes its result dialog), then the event loop until the main window is closed.
#include "application.h"
#include "controls.h"
#include "pd_unit.h"
#include "resources.h"

int main(int argc, char** argv) {
    // The layout is in device pixels: the program does its own sizing.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    duskline::platform::Application application(argc, argv);
    duskline::platform::set_up_application("duskline");
    application.setWindowIcon(duskline::resources::program_icon());

    Tpd_form main_window;
    main_window.show();
    return application.exec();
}
