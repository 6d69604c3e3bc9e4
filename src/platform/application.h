// The application: made first thing in the program, before any window; runs
// the event loop.
//
// It is also the last-resort boundary for failures. The program's handlers
// run through dispatch() (events.h), which reports their failures itself; a
// failure that escapes any other event processing (a control's own painting,
// say) is reported in the error box like a handler's, and the event counts
// as not handled: it never unwinds into the event loop.
#pragma once

#include <memory>
#include <string>

namespace duskline::platform {

class Application {
  public:
    // Sets the program up: title is every message box's caption; the
    // windows get the program's icon and are laid out in device pixels (the
    // program does its own sizing). argc must outlive the application.
    Application(int& argc, char** argv, const std::string& title);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until the last window has closed; returns the
    // program's exit status.
    int run();

  private:
    class Native;
    std::unique_ptr<Native> native_;
};

} // namespace duskline::platform
