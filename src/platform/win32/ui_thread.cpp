// Tasks for the user-interface thread go through a message-only window of
// that thread: a posted message reaches it from the event loop, a modal
// window's loop and a message pass alike (a thread message would be lost in
// the modal loops, which dispatch to windows only).
#include "ui_thread.h"

#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>

#include "events.h"

namespace duskline::platform {

namespace {

constexpr UINT run_tasks = WM_APP + 0x27;
const wchar_t* const poster_class = L"duskline ui thread tasks";

struct Tasks {
    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    HWND window = nullptr;
};

Tasks& tasks() {
    static Tasks* const the_tasks = new Tasks; // outlives every thread that posts
    return *the_tasks;
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != run_tasks)
        return DefWindowProcW(window, message, wparam, lparam);
    for (;;) {
        std::function<void()> task;
        {
            const std::lock_guard lock(tasks().mutex);
            if (tasks().waiting.empty())
                return 0;
            task = std::move(tasks().waiting.front());
            tasks().waiting.pop_front();
        }
        dispatch(task);
    }
}

} // namespace

UiThreadPoster ui_thread_poster() {
    static const HWND window = [] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = poster_class;
        RegisterClassW(&window_class);
        return CreateWindowExW(0, poster_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return [](std::function<void()> task) {
        bool first;
        {
            const std::lock_guard lock(tasks().mutex);
            first = tasks().waiting.empty();
            tasks().waiting.push_back(std::move(task));
        }
        // One message runs every task waiting when it arrives.
        if (first)
            PostMessageW(window, run_tasks, 0, 0);
    };
}

} // namespace duskline::platform
