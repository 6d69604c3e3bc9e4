#include "message_box.h"

#include "events.h"
#include "native.h"

namespace duskline::platform {

namespace {

// Windows' message box: sized to its text, centred on the screen when it has
// no owner, one "OK" button that is the default and answers Esc. Task-modal,
// so the program's windows take no input meanwhile.
void run_message_box(UINT icon, const std::string& text) {
    // Each carriage return, alone or followed by a line feed, is one line break.
    std::wstring shown;
    const std::wstring given = win32::wide(text);
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == L'\r') {
            shown += L'\n';
            if (i + 1 < given.size() && given[i + 1] == L'\n')
                ++i;
        } else {
            shown += given[i];
        }
    }
    // Without an owner the box leaves the activation to the system, which
    // may hand it to no window at all (Wine without a window manager does):
    // the window that was active takes it back, and with it its focus.
    const HWND active = GetActiveWindow();
    run_event_loop([&] {
        MessageBoxW(nullptr, shown.c_str(), win32::application_title().c_str(),
                    MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
    });
    if (active != nullptr && IsWindowVisible(active) && GetActiveWindow() != active)
        SetActiveWindow(active);
}

} // namespace

void ShowMessage(const std::string& text) {
    run_message_box(0, text);
}

void show_error_box(const std::string& text) {
    run_message_box(MB_ICONERROR, text);
}

} // namespace duskline::platform
