#include <windows.h>

#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "console.h"
#include "win32/utf8_text.h"

namespace duskline::cli {
namespace {

std::atomic<bool>* stop_flag = nullptr;

// Runs on a thread of its own that Windows starts: returning TRUE keeps the
// process alive, so the jobs stop between rows and the run ends as on
// Linux. Closing the console, logging off and shutting down give the
// process only a few seconds before Windows ends it; the stop still comes
// first, and no result is renamed into place half-written.
BOOL WINAPI request_stop(DWORD) {
    *stop_flag = true;
    return TRUE;
}

} // namespace

std::vector<std::string> utf8_arguments(int, char**) {
    // Text goes out as UTF-8 (names of files included), which a console
    // shows only when told.
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide_arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide_arguments != nullptr && i < count; ++i)
        arguments.push_back(platform::win32::narrow(wide_arguments[i]));
    LocalFree(wide_arguments);
    return arguments;
}

void stop_on_interrupt(std::atomic<bool>& stop) {
    stop_flag = &stop;
    SetConsoleCtrlHandler(request_stop, TRUE);
}

bool errors_on_terminal() {
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!_isatty(_fileno(stderr)) || !GetConsoleMode(errors, &mode))
        return false;
    // The status line's rewriting needs the console's terminal sequences
    // (Windows 10 and later); an older console gets one line a file.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(errors, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace duskline::cli
