// duskline: darkens the foreground of a photograph with a ramp between two
// guide lines. Start-up: the application with its title, the main window
// (which makes its result dialog), then the event loop until the main window
// is closed.
#include "application.h"
#include "pd_unit.h"

int main(int argc, char** argv) {
    duskline::platform::Application application(argc, argv, "duskline");
    Tpd_form main_window;
    main_window.show();
    return application.run();
}
