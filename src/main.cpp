// duskline: darkens the foreground of a photograph with a ramp between two
// guide lines. Start-up: the arguments (--help and --version are answered
// without a window), the application with its title, the main window (which
// makes its result dialog), the picture file named, if any, then the event
// loop until the main window is closed.
#include "application.h"
#include "command_line.h"
#include "pd_unit.h"
#include "picture_file.h"

int main(int argc, char** argv) {
    const CommandLine command_line =
        parse_command_line(duskline::platform::program_arguments(argc, argv));
    if (const std::optional<int> status = answer_without_starting(command_line))
        return *status;

    duskline::platform::Application application(argc, argv, "duskline");
    Tpd_form main_window;
    main_window.show();
    // Once the window is there: a file that gives no picture leaves the
    // sample, and the message has the window as its parent.
    if (command_line.file)
        main_window.open_picture_file(*command_line.file);
    // Closed while its file was read (the window answers meanwhile), before
    // the event loop that would have ended with it had begun.
    if (!main_window.visible())
        return 0;
    return application.run();
}
