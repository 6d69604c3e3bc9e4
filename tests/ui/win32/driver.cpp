// Win32: mouse and key messages sent to the controls' own windows, as the
// system would deliver them, Windows' clipboard, and actions posted to the
// driver's window.
#include "driver.h"

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application.h"
#include "driver_window.h"
#include "events.h"
#include "native.h"

namespace duskline::test {

namespace {

using platform::win32::hwnd;

std::string text_of(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(size_t(length) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), length + 1)));
    return platform::win32::narrow(text);
}

// The clipboard, open for as long as this lives, with the driver's window as
// its owner (as another program would own what it puts there).
class OpenClipboardScope {
  public:
    OpenClipboardScope() {
        for (int attempt = 0; attempt < 50 && !open_; ++attempt) {
            open_ = OpenClipboard(win32::driver_window()) != FALSE;
            if (!open_)
                Sleep(10);
        }
        if (!open_)
            ADD_FAILURE() << "the clipboard could not be opened";
    }
    ~OpenClipboardScope() {
        if (open_)
            CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool open() const { return open_; }

  private:
    bool open_ = false;
};

// Empties the clipboard and puts bytes there in format.
void put_on_clipboard(UINT format, const void* bytes, size_t size) {
    const OpenClipboardScope clipboard;
    if (!clipboard.open())
        return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), bytes, size);
    GlobalUnlock(memory);
    if (SetClipboardData(format, memory) == nullptr) {
        GlobalFree(memory);
        ADD_FAILURE() << "the clipboard took no data of format " << format;
    }
}

// A key's press and release as the keyboard sends them.
void post_key(HWND window, UINT virtual_key) {
    const LPARAM scan = LPARAM(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, WM_KEYDOWN, virtual_key, 1 | scan);
    PostMessageW(window, WM_KEYUP, virtual_key, 1 | scan | LPARAM(3) << 30);
}

UINT virtual_key_of(Key key) {
    switch (key) {
    case Key::tab:
        return VK_TAB;
    case Key::home:
        return VK_HOME;
    case Key::end:
        return VK_END;
    case Key::left:
        return VK_LEFT;
    case Key::right:
        return VK_RIGHT;
    case Key::up:
        return VK_UP;
    case Key::page_up:
        return VK_PRIOR;
    case Key::page_down:
        return VK_NEXT;
    case Key::escape:
        return VK_ESCAPE;
    case Key::space:
        return VK_SPACE;
    case Key::enter:
        return VK_RETURN;
    case Key::c:
        return 'C';
    case Key::o:
        return 'O';
    case Key::s:
        return 'S';
    case Key::v:
        return 'V';
    }
    return VK_TAB;
}

// The thread's own record of the Ctrl key, which the windows read
// (GetKeyState) as they take a key: posted keys do not change it.
void set_ctrl_held(bool held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

} // namespace

void set_up_application() {
    static int argc = 1;
    static char name[] = "forms_main_window_test";
    static char* argv[] = {name, nullptr};
    static platform::Application application(argc, argv, "duskline");
    // A main window closed by an earlier test asked the event loop to end;
    // in a test nothing runs that loop, and the message would end every
    // message pass and modal loop from here on.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        ;
}

bool wait_until_shown(const platform::Form& window) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < give_up) {
        platform::process_messages();
        RECT unpainted;
        if (IsWindowVisible(hwnd(window)) && !GetUpdateRect(hwnd(window), &unpainted, FALSE))
            return true;
        Sleep(1);
    }
    return false;
}

void activate(const platform::Form& window) {
    SetForegroundWindow(hwnd(window));
    SetActiveWindow(hwnd(window));
    let_messages_through(20);
}

void let_messages_through(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        platform::process_messages();
        if (milliseconds > 0)
            Sleep(1);
    } while (std::chrono::steady_clock::now() < end);
}

std::string window_title(const platform::Form& window) {
    return text_of(hwnd(window));
}

std::string caption(const platform::PushButton& button) {
    return text_of(hwnd(button));
}

bool has_focus(const platform::Control& control) {
    return GetFocus() == hwnd(control);
}

void click(const platform::Control& control) {
    const HWND window = hwnd(control);
    if (!IsWindowEnabled(window) || !IsWindowEnabled(GetAncestor(window, GA_ROOT)))
        return;
    RECT area;
    GetClientRect(window, &area);
    const LPARAM middle = MAKELPARAM(area.right / 2, area.bottom / 2);
    SendMessageW(window, WM_MOUSEMOVE, 0, middle);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    SendMessageW(window, WM_LBUTTONUP, 0, middle);
}

void drag_vertically(const platform::Control& control, int x, int from_y, int to_y) {
    const HWND window = hwnd(control);
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, from_y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, from_y));
    const int step = to_y >= from_y ? 1 : -1;
    for (int y = from_y + step; y != to_y + step; y += step)
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, to_y));
}

void press_key(const platform::Control& control, Key key) {
    // Through the message loop, which handles some keys before the control.
    post_key(hwnd(control), virtual_key_of(key));
    platform::process_messages();
}

void press_key_where_focused(Key key, bool with_ctrl) {
    HWND target = GetFocus();
    if (target == nullptr)
        target = GetActiveWindow();
    if (target == nullptr) {
        ADD_FAILURE() << "no window takes the keyboard's input";
        return;
    }
    // Held for the key's press alone, as the window reads it then; released
    // before anything the press opened (a modal window) takes keys of its own.
    if (with_ctrl)
        set_ctrl_held(true);
    const UINT virtual_key = virtual_key_of(key);
    const LPARAM scan = LPARAM(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, virtual_key, 1 | scan);
    if (with_ctrl)
        win32::post_action([] { set_ctrl_held(false); });
    PostMessageW(target, WM_KEYUP, virtual_key, 1 | scan | LPARAM(3) << 30);
    platform::process_messages();
}

void open_context_menu(const platform::Control& control) {
    RECT area;
    GetClientRect(hwnd(control), &area);
    POINT middle{area.right / 2, area.bottom / 2};
    ClientToScreen(hwnd(control), &middle);
    // What a right button's release sends (DefWindowProc), to the window under the mouse.
    SendMessageW(hwnd(control), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd(control)),
                 MAKELPARAM(middle.x, middle.y));
}

Shot shot_of(const platform::Control& control) {
    UpdateWindow(hwnd(control)); // a paint still due comes first
    RECT area;
    GetClientRect(hwnd(control), &area);
    Shot shot{area.right, area.bottom, std::vector<uint32_t>(size_t(area.right) * area.bottom)};
    HDC screen = GetDC(hwnd(control));
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ was = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(shot.pixels.data(), bits, shot.pixels.size() * 4);
    SelectObject(memory, was);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd(control), screen);
    return shot;
}

void place_thumb_silently(platform::Slider& slider, int position) {
    // Setting the track bar's position tells nobody.
    SendMessageW(hwnd(slider), TBM_SETPOS, TRUE, position);
}

void drop_files(const platform::Form& window, const std::vector<std::string>& paths) {
    // As the shell builds it: the header, then each wide path ending in a
    // null, and one more null after the last.
    std::wstring names;
    for (const std::string& path : paths)
        names += platform::win32::wide(path) + L'\0';
    names += L'\0';
    const size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    RECT area;
    GetClientRect(hwnd(window), &area);
    header->pt = {area.right / 2, area.bottom / 2};
    header->fWide = TRUE;
    std::memcpy(header + 1, names.data(), names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    // The window's DragFinish frees the block.
    SendMessageW(hwnd(window), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

void at_next_message_pass(std::function<void()> action) {
    win32::post_action(std::move(action));
}

// Posts itself again each time it runs: every message pass finds it waiting.
class EveryMessagePass::Native {
  public:
    explicit Native(std::function<void()> action)
        : state(std::make_shared<State>(State{std::move(action), true})) {}

    struct State {
        std::function<void()> action;
        bool running;
    };

    static void post(std::shared_ptr<State> state) {
        win32::post_action([state] {
            if (!state->running)
                return;
            state->action();
            post(state);
        });
    }

    std::shared_ptr<State> state;
};

EveryMessagePass::EveryMessagePass(std::function<void()> action)
    : native_(std::make_unique<Native>(std::move(action))) {
    Native::post(native_->state);
}

EveryMessagePass::~EveryMessagePass() {
    stop();
}

void EveryMessagePass::stop() {
    native_->state->running = false;
}

// Sees every position the program gives the bar, through a subclass of its window.
class ProgressWatch::Native {
  public:
    static constexpr UINT_PTR subclass_id = 0x7e57;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR, DWORD_PTR data) {
        const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
        if (message == PBM_SETPOS)
            reinterpret_cast<Native*>(data)->on_value(int(wparam));
        return result;
    }

    HWND bar = nullptr;
    std::function<void(int)> on_value;
};

ProgressWatch::ProgressWatch(platform::ProgressBar& bar, std::function<void(int)> on_value)
    : native_(std::make_unique<Native>()) {
    native_->bar = hwnd(bar);
    native_->on_value = std::move(on_value);
    SetWindowSubclass(native_->bar, Native::procedure, Native::subclass_id,
                      reinterpret_cast<DWORD_PTR>(native_.get()));
}

ProgressWatch::~ProgressWatch() {
    if (IsWindow(native_->bar))
        RemoveWindowSubclass(native_->bar, Native::procedure, Native::subclass_id);
}

bool wait_cursor_shown() {
    return platform::win32::waiting();
}

void put_picture_on_clipboard(int width, int height) {
    // A 24-bit bottom-up DIB, rows padded to four bytes, as many programs copy.
    const size_t row_bytes = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + row_bytes * size_t(height), 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::memcpy(dib.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dib.data() + sizeof header + row_bytes * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t((x + y) % 256);
            row[3 * x + 1] = uint8_t(y * 3 % 256);
            row[3 * x + 2] = uint8_t(x * 7 % 256);
        }
    }
    put_on_clipboard(CF_DIB, dib.data(), dib.size());
}

void offer_png_on_clipboard(const std::vector<uint8_t>& png) {
    put_on_clipboard(RegisterClipboardFormatW(L"PNG"), png.data(), png.size());
}

void put_text_on_clipboard(const std::string& text) {
    const std::wstring wide = platform::win32::wide(text);
    put_on_clipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

std::string clipboard_text() {
    const OpenClipboardScope clipboard;
    if (!clipboard.open())
        return {};
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr)
        return {};
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    const std::string result = text != nullptr ? platform::win32::narrow(text) : std::string();
    GlobalUnlock(data);
    return result;
}

void clear_clipboard() {
    const OpenClipboardScope clipboard;
    if (clipboard.open())
        EmptyClipboard();
}

} // namespace duskline::test
