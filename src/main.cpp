// duskline: darkens the foreground of a photograph with a ramp between two
// guide lines. Start-up: the application, its title, the main window, the
// result dialog, then the event loop until the main window is closed.
#include <memory>

#include "application.h"
#include "controls.h"
#include "pd_unit.h"
#include "resources.h"
#include "result_unit.h"

int main(int argc, char** argv) {
    // The layout is in device pixels: the program does its own sizing.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    duskline::platform::Application application(argc, argv);
    duskline::platform::set_up_application("duskline");
    application.setWindowIcon(duskline::resources::program_icon());

    auto main_window = std::make_unique<Tpd_form>();
    pd_form = main_window.get();
    auto dialog = std::make_unique<Tresult_form>();
    result_form = dialog.get();

    main_window->show();
    application.exec();

    dialog.reset();
    main_window.reset();
    return 0;
}
