// Win32: a timer on the user-interface thread, which ticks inside every modal
// loop too, finds the thread's modal window that takes input: a message box
// (the system's dialog class, which the open and save dialogs share) or one
// of the program's dialogs (a modal frame). It reads the texts and buttons
// that its child windows show, and answers from the message loop: a file
// dialog by typing the path into its file name field and pressing OK.
#include "modal_watch.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "driver_window.h"
#include "native.h"

namespace duskline::test {

namespace {

std::wstring class_of(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::string text_of(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(size_t(length) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), length + 1)));
    return platform::win32::narrow(text);
}

bool is_system_dialog(HWND window) {
    return class_of(window) == L"#32770";
}

// The open or save dialog's file name field (an edit, or the combo box
// holding one), found by its identifier at any depth; null in other dialogs.
HWND file_name_field(HWND dialog) {
    HWND found = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM result) -> BOOL {
            const int id = GetDlgCtrlID(child);
            if (id != cmb13 && id != edt1)
                return TRUE;
            *reinterpret_cast<HWND*>(result) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool is_message_box(HWND window) {
    return is_system_dialog(window) && file_name_field(window) == nullptr;
}

// The path the file dialog would give now: its folder and the name typed.
std::string chosen_path(HWND dialog) {
    std::wstring path(32768, L'\0');
    const LRESULT length =
        SendMessageW(dialog, CDM_GETFILEPATH, WPARAM(path.size()), LPARAM(path.data()));
    if (length <= 0)
        return {};
    path.resize(wcslen(path.c_str()));
    return platform::win32::narrow(path);
}

// As a user types the path into the name field and presses OK; the dialog
// may ask about overwriting first.
void type_in_file_name(HWND dialog, const std::string& path) {
    const HWND field = file_name_field(dialog);
    const HWND ok = GetDlgItem(dialog, IDOK);
    if (field == nullptr || ok == nullptr) {
        ADD_FAILURE() << "no file dialog";
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    SetWindowTextW(field, platform::win32::wide(path).c_str());
    SendMessageW(ok, BM_CLICK, 0, 0);
}

// The visible, enabled top-level window of this thread that is modal.
HWND find_modal() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            if (!IsWindowVisible(window) || !IsWindowEnabled(window))
                return TRUE;
            const bool modal_frame =
                (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0;
            if (!is_system_dialog(window) && !modal_frame)
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> visible_children(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL {
            if (IsWindowVisible(child))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

HWND button_named(HWND modal, const std::string& text) {
    for (HWND child : visible_children(modal))
        if (class_of(child) == L"Button" && text_of(child) == text)
            return child;
    return nullptr;
}

// A key pressed and released where the focus is when its turn comes.
void post_key_to_focus(UINT virtual_key) {
    const HWND focus = GetFocus();
    const LPARAM scan = LPARAM(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(focus, WM_KEYDOWN, virtual_key, 1 | scan);
    PostMessageW(focus, WM_KEYUP, virtual_key, 1 | scan | LPARAM(3) << 30);
}

// Each key through the modal window's own loop, after the one before has
// moved the focus.
void press_tabs_then_enter(int tabs) {
    if (tabs == 0) {
        post_key_to_focus(VK_RETURN);
        return;
    }
    post_key_to_focus(VK_TAB);
    win32::post_action([tabs] { press_tabs_then_enter(tabs - 1); });
}

// The thread's popup menu while one shows (Windows' menu window class).
HWND find_menu() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM result) -> BOOL {
            if (!IsWindowVisible(window) || class_of(window) != L"#32768")
                return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<std::string> menu_items(HWND menu_window) {
    constexpr UINT get_menu = 0x01E1; // MN_GETHMENU
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, get_menu, 0, 0));
    std::vector<std::string> items;
    for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
        items.push_back(platform::win32::narrow(text));
    }
    return items;
}

} // namespace

class ModalWatch::Watcher {
  public:
    explicit Watcher(ModalWatch& watch) : watch_(watch) {
        SetTimer(win32::driver_window(), reinterpret_cast<UINT_PTR>(this), 2, tick);
        win32::after_each_action = [this] { poll(); };
    }

    ~Watcher() {
        forget_answered();
        *alive_ = false;
        win32::after_each_action = nullptr;
        KillTimer(win32::driver_window(), reinterpret_cast<UINT_PTR>(this));
    }

  private:
    static constexpr UINT_PTR subclass_id = 0x3a7c;

    static void CALLBACK tick(HWND, UINT, UINT_PTR watcher, DWORD) {
        reinterpret_cast<Watcher*>(watcher)->poll();
    }

    // The result dialog is hidden and shown again as the same window, and no
    // tick need fall between the two showings on a busy machine: the answered
    // window itself says when its showing ends.
    static LRESULT CALLBACK answered_procedure(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam, UINT_PTR, DWORD_PTR watcher) {
        const bool hidden = (message == WM_SHOWWINDOW && wparam == FALSE) || message == WM_DESTROY;
        if (hidden)
            reinterpret_cast<Watcher*>(watcher)->forget_answered();
        return DefSubclassProc(window, message, wparam, lparam);
    }

    void remember_answered(HWND modal) {
        answered_ = modal;
        SetWindowSubclass(modal, answered_procedure, subclass_id,
                          reinterpret_cast<DWORD_PTR>(this));
    }

    void forget_answered() {
        if (answered_ != nullptr && IsWindow(answered_))
            RemoveWindowSubclass(answered_, answered_procedure, subclass_id);
        answered_ = nullptr;
    }

    void poll() {
        const HWND menu = find_menu();
        if (menu == nullptr)
            answered_menu_ = nullptr; // the same window may show the next menu
        if (menu != nullptr) {
            if (menu == answered_menu_)
                return;
            answered_menu_ = menu;
            SeenModal s;
            s.menu = true;
            s.buttons = menu_items(menu);
            RECT frame;
            GetWindowRect(menu, &frame);
            s.frame = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
            watch_.seen.push_back(s);
            win32::post_action([alive = alive_] {
                if (*alive)
                    EndMenu();
            });
            return;
        }
        const HWND modal = find_modal();
        if (modal == nullptr || modal == answered_)
            return;
        forget_answered();
        remember_answered(modal);

        SeenModal s;
        s.title = text_of(modal);
        RECT frame;
        GetWindowRect(modal, &frame);
        s.frame = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
        s.message_box = is_message_box(modal);
        if (is_system_dialog(modal) && !s.message_box)
            s.text = chosen_path(modal); // the name it suggests
        HWND ok = nullptr;
        for (HWND child : visible_children(modal)) {
            const std::wstring kind = class_of(child);
            const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
            if (kind == L"Button") {
                s.buttons.push_back(text_of(child));
                if (s.buttons.back() == "OK") {
                    ok = child;
                    s.ok_is_default = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
                }
            } else if (s.message_box && kind == L"Static") {
                if ((style & SS_TYPEMASK) == SS_ICON) {
                    const auto icon =
                        reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
                    if (icon != nullptr)
                        s.icon =
                            icon == LoadIconW(nullptr, IDI_HAND) ? BoxIcon::stop : BoxIcon::other;
                } else {
                    s.text += text_of(child);
                }
            }
        }
        watch_.seen.push_back(s);

        std::function<void()> answer;
        if (!watch_.answers.empty()) {
            answer = [modal, given = watch_.answers.front()] {
                if (!given.file.empty()) {
                    type_in_file_name(modal, given.file);
                    return;
                }
                if (given.tabs >= 0) {
                    press_tabs_then_enter(given.tabs);
                    return;
                }
                if (given.close) {
                    SendMessageW(modal, WM_SYSCOMMAND, SC_CLOSE, 0);
                    return;
                }
                if (const HWND button = button_named(modal, given.button)) {
                    SendMessageW(button, BM_CLICK, 0, 0);
                    return;
                }
                ADD_FAILURE() << "no button " << given.button;
                SendMessageW(modal, WM_SYSCOMMAND, SC_CLOSE, 0); // do not hang the test
            };
            watch_.answers.pop_front();
        } else if (s.message_box && watch_.answer_with_escape) {
            const size_t index = watch_.seen.size() - 1;
            answer = [this, modal, ok, index] {
                // As the message box's own loop hands a key to the dialog manager.
                MSG key{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1, GetTickCount(), {}};
                IsDialogMessageW(modal, &key);
                watch_.seen[index].closed_by_escape = !IsWindowVisible(modal);
                if (IsWindowVisible(modal) && ok != nullptr)
                    SendMessageW(ok, BM_CLICK, 0, 0);
            };
        } else if (ok != nullptr) {
            answer = [ok] { SendMessageW(ok, BM_CLICK, 0, 0); };
        } else {
            // A window without OK fails its test; do not hang it.
            answer = [modal] { SendMessageW(modal, WM_SYSCOMMAND, SC_CLOSE, 0); };
        }
        // Answered from the message loop, not from inside the poll.
        win32::post_action([alive = alive_, modal, answer] {
            if (*alive && IsWindow(modal))
                answer();
        });
    }

    ModalWatch& watch_;
    HWND answered_ = nullptr;
    HWND answered_menu_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

ModalWatch::ModalWatch(bool escape)
    : answer_with_escape(escape), watcher_(std::make_unique<Watcher>(*this)) {}

ModalWatch::~ModalWatch() = default;

} // namespace duskline::test
