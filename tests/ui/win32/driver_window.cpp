/*
 * Creates a hidden message-only window on first use and runs the actions posted to it. post_action
 * moves each action onto the heap and posts its address in a private message. The window procedure
 * takes ownership, runs the action, then calls after_each_action if set, from whichever message
 * loop dispatches next.
 */
#include "driver_window.h"

#include <memory>

namespace duskline::test::win32 {

std::function<void()> after_each_action;

namespace {

constexpr UINT run_action = WM_APP + 1;

LRESULT CALLBACK driver_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == run_action) {
        // From here the pointer is owned, so each posted action is freed once it has run.
        const std::unique_ptr<std::function<void()>> action(
            reinterpret_cast<std::function<void()>*>(lparam));
        (*action)();
        if (after_each_action)
            after_each_action();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

HWND driver_window() {
    // The class is registered and the window created once, on the first call.
    static const HWND window = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = driver_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"DusklineTestDriver";
        RegisterClassExW(&window_class);
        return CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, window_class.hInstance, nullptr);
    }();
    return window;
}

void post_action(std::function<void()> action) {
    auto* posted = new std::function<void()>(std::move(action));
    PostMessageW(driver_window(), run_action, 0, reinterpret_cast<LPARAM>(posted));
}

} // namespace duskline::test::win32
