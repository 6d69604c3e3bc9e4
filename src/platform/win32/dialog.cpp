/*
 * Implements a modal dialog as a hidden top-level window that show_modal reveals and hides again,
 * so the same Dialog can be shown many times. show_modal disables the thread's other visible,
 * enabled windows and shows the dialog. It then runs a nested message loop until DialogNative's
 * ended flag is set, either by end() with an answer or by closing the window, which answers
 * Dialog::closed. Afterwards it re-enables those windows, keeps the focused child for the next
 * showing, hides the dialog and re-posts any WM_QUIT received during the loop.
 */
#include "dialog.h"

#include <vector>

#include "events.h"
#include "native.h"
#include "top_level.h"

namespace duskline::platform {

namespace {

constexpr DWORD dialog_style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD dialog_ex_style = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;

class DialogNative : public win32::TopLevelNative {
  public:
    using TopLevelNative::TopLevelNative;

    bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        // Closing only ends the modal loop with the closed answer. The window is not destroyed, so
        // it can be shown again.
        if (message == WM_CLOSE) {
            finish(Dialog::closed);
            result = 0;
            return true;
        }
        return TopLevelNative::message(message, wparam, lparam, result);
    }

    void finish(int given) {
        answer = given;
        ended = true;
    }

    // ended is true whenever no show_modal loop is running.
    bool ended = true;
    int answer = Dialog::closed;
    // The focus it had when it was last hidden, given back at the next showing.
    HWND focus = nullptr;
};

DialogNative& dialog_native(const Dialog& dialog) {
    // This cast holds because the constructor attached a DialogNative.
    return static_cast<DialogNative&>(dialog.native());
}

// The program's other windows that take input now: they take none while the
// dialog shows.
std::vector<HWND> enabled_windows_beside(HWND dialog) {
    std::vector<HWND> windows;
    struct Search {
        HWND dialog;
        std::vector<HWND>* windows;
    } search{dialog, &windows};
    // Only top-level windows of this thread are listed. Windows that are hidden or already
    // disabled are left out, so show_modal never enables them afterwards.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            auto* s = reinterpret_cast<Search*>(found);
            if (window != s->dialog && IsWindowVisible(window) && IsWindowEnabled(window))
                s->windows->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return windows;
}

} // namespace

Dialog::Dialog(const std::string& title, Colour background) {
    auto native = std::make_unique<DialogNative>(background);
    // The window is created hidden and ownerless, at 100 by 100 until set_client_size.
    win32::create_window(*native, win32::container_class, win32::wide(title).c_str(), dialog_style,
                         dialog_ex_style, nullptr, {0, 0, 100, 100});
    attach(std::move(native));
    set_accessible_name(spoken_title(title));
}

void Dialog::set_client_size(int width, int height) {
    resize(width, height);
}

int Dialog::show_modal() {
    DialogNative& dialog = dialog_native(*this);
    // The owner is whatever window is active at the call, or none when that is the dialog itself.
    HWND owner = GetActiveWindow();
    if (owner == dialog.hwnd)
        owner = nullptr;
    // Owned, it stays above its owner and goes to the task bar with it.
    SetWindowLongPtrW(dialog.hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    const std::vector<HWND> disabled = enabled_windows_beside(dialog.hwnd);
    for (HWND window : disabled)
        EnableWindow(window, FALSE);

    // Both are reset before showing, so a finish from an earlier showing cannot end this loop at
    // once or leak its answer.
    dialog.ended = false;
    dialog.answer = closed;
    ShowWindow(dialog.hwnd, SW_SHOW);
    SetForegroundWindow(dialog.hwnd);
    // The remembered child is used only while it is still inside the dialog.
    if (dialog.focus != nullptr && IsChild(dialog.hwnd, dialog.focus))
        SetFocus(dialog.focus);
    else if (!dialog.tab_order.empty())
        SetFocus(dialog.tab_order.front());
    bool quit = false;
    WPARAM quit_status = 0;
    run_event_loop([&] {
        MSG message;
        while (!dialog.ended) {
            // GetMessageW returns 0 for WM_QUIT and -1 on error. An error ends the loop, and the
            // answer stays closed.
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                quit = true;
                quit_status = message.wParam;
                break;
            }
            if (got < 0)
                break;
            win32::deliver(message);
        }
    });

    // The other windows take input again before the dialog goes, so that
    // Windows hands the activation back to the owner.
    for (HWND window : disabled)
        EnableWindow(window, TRUE);
    const HWND focus = GetFocus();
    // Focus outside the dialog is not remembered, so the earlier choice is kept.
    if (focus != nullptr && IsChild(dialog.hwnd, focus))
        dialog.focus = focus;
    ShowWindow(dialog.hwnd, SW_HIDE);
    if (owner != nullptr)
        SetActiveWindow(owner);
    if (quit) // the outer loop ends too
        PostQuitMessage(int(quit_status));
    return dialog.answer;
}

void Dialog::end(int answer) {
    dialog_native(*this).finish(answer);
}

} // namespace duskline::platform
