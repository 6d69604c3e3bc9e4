// The application, its event loop and message passes, and what the
// top-level windows share (top_level.h).
#include "application.h"

#include <algorithm>

#include "clipboard/clipboard_offer.h"
#include "events.h"
#include "native.h"
#include "top_level.h"

namespace duskline::platform {

namespace win32 {
namespace {

std::wstring& title() {
    static std::wstring text;
    return text;
}

// Tab and Shift+Tab: the next (or previous) control of the window's tab
// order that shows and takes input.
bool move_focus_along_tab_order(const MSG& message) {
    auto* root = dynamic_cast<TopLevelNative*>(native_of(GetAncestor(message.hwnd, GA_ROOT)));
    if (root == nullptr || root->tab_order.empty())
        return false;
    const std::vector<HWND>& order = root->tab_order;
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    const auto at = std::find(order.begin(), order.end(), GetFocus());
    const size_t count = order.size();
    size_t index = at == order.end() ? (backwards ? 0 : count - 1) : size_t(at - order.begin());
    for (size_t step = 0; step < count; ++step) {
        index = backwards ? (index + count - 1) % count : (index + 1) % count;
        if (IsWindowVisible(order[index]) && IsWindowEnabled(order[index])) {
            SetFocus(order[index]);
            break;
        }
    }
    return true;
}

bool is_push_button(HWND window) {
    wchar_t name[16];
    if (GetClassNameW(window, name, 16) == 0 || lstrcmpiW(name, L"Button") != 0)
        return false;
    const LONG_PTR type = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// A shortcut of the window the key was pressed in (the keypad's Enter is
// VK_RETURN too). Repeats of a held key are not shortcuts again.
bool answer_shortcut(const MSG& message) {
    auto* root = dynamic_cast<TopLevelNative*>(native_of(GetAncestor(message.hwnd, GA_ROOT)));
    if (root == nullptr || (message.lParam & (1 << 30)) != 0)
        return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    for (const Shortcut& shortcut : root->shortcuts)
        if (shortcut.key == message.wParam && shortcut.ctrl == ctrl) {
            dispatch(shortcut.handler);
            return true;
        }
    return false;
}

} // namespace

void deliver(MSG& message) {
    if (message.message == WM_KEYDOWN) {
        if (answer_shortcut(message))
            return;
        if (message.wParam == VK_TAB && move_focus_along_tab_order(message))
            return;
        // Enter and Return click the button that has the focus, as Space does.
        const bool repeated = (message.lParam & (1 << 30)) != 0;
        if (message.wParam == VK_RETURN && !repeated && is_push_button(message.hwnd)) {
            SendMessageW(message.hwnd, BM_CLICK, 0, 0);
            return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

const std::wstring& application_title() {
    return title();
}

void centre_on_primary_screen(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // A window larger than the screen goes to its top or left edge.
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void quit_when_no_window_shows() {
    bool showing = false;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            // Windows' and Wine's own windows of the thread (a message box's,
            // the input method's) do not count.
            wchar_t name[32];
            if (IsWindowVisible(window) && GetClassNameW(window, name, 32) != 0 &&
                lstrcmpW(name, container_class) == 0) {
                *reinterpret_cast<bool*>(found) = true;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&showing));
    if (!showing)
        PostQuitMessage(0);
}

} // namespace win32

class Application::Native {};

Application::Application(int&, char**, const std::string& title) {
    win32::title() = win32::wide(title);
    // Per-monitor DPI awareness comes from the manifest (duskline.manifest).
    native_ = std::make_unique<Native>();
}

Application::~Application() = default;

int Application::run() {
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0)
        win32::deliver(message);
    // A copy not yet asked for is encoded and handed over now, while the
    // program is whole, so that it outlives the program.
    win32::leave_clipboard();
    return got == 0 ? int(message.wParam) : 1;
}

void process_messages() {
    run_event_loop([] {
        // What was pending when the pass began; a message that arrived
        // meanwhile (a paint the handlers asked for) is the pass's last.
        const DWORD start = GetTickCount();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) { // for the event loop to end on
                PostQuitMessage(int(message.wParam));
                break;
            }
            win32::deliver(message);
            if (LONG(message.time - start) > 0)
                break;
        }
    });
}

// A look at the queue costs tens of microseconds under Wine, and a run looks
// after every row: over thousands of rows that took longer than darkening.
void process_messages_while_working() {
    static LARGE_INTEGER frequency{}, last_pass{};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (last_pass.QuadPart != 0 && now.QuadPart - last_pass.QuadPart < frequency.QuadPart / 500)
        return;
    last_pass = now;
    process_messages();
}

} // namespace duskline::platform
