/*
 * Implements the main resizable program window. FormNative tracks the client size in interface
 * pixels, whether the program changes it through set_client_size or the system does through
 * WM_SIZE. In either case anchored controls are moved and on_resize is dispatched, and a size
 * equal to the tracked one does nothing. The window also centres once on first showing, turns
 * Explorer drops into on_drop, and on close runs on_close, hides and may end the program. Keyboard
 * shortcuts are parsed here and stored on the top-level native.
 */
#include "form.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "dropped_files.h"
#include "events.h"
#include "native.h"
#include "screen_scale.h"
#include "top_level.h"

namespace duskline::platform {

namespace {

constexpr DWORD form_style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The outer size for a client area of width x height of the interface's pixels.
SIZE frame_for(int width, int height, win32::ScreenScale scale) {
    // The logical size is scaled to device pixels, and frame_size adds the borders and caption of
    // form_style.
    return win32::frame_size(form_style, 0, scale.device(width), scale.device(height), scale);
}

class FormNative : public win32::TopLevelNative {
  public:
    FormNative(Colour background, int width, int height, Form& form)
        : TopLevelNative(background), form(form), designed_width(width), designed_height(height),
          client_width(width), client_height(height) {}

    bool message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
        switch (message) {
        case WM_SIZE:
            // Minimising would report a zero client size, so it is skipped and anchored controls
            // keep their places.
            if (wparam != SIZE_MINIMIZED) {
                const win32::ScreenScale scale = win32::scale_of(hwnd);
                // The WM_SIZE sizes are device pixels, converted here to interface pixels.
                size_changed_by_system(scale.logical(LOWORD(lparam)),
                                       scale.logical(HIWORD(lparam)));
            }
            return false;
        case WM_SHOWWINDOW:
            if (wparam && centre_pending) {
                centre_pending = false;
                // This centres only once, the first time the window is shown after
                // centre_when_first_shown.
                win32::centre_on_primary_screen(hwnd);
            }
            return false;
        case WM_DROPFILES:
            take_drop(reinterpret_cast<HDROP>(wparam));
            result = 0;
            return true;
        case WM_CLOSE:
            dispatch(form.on_close);
            // The window is hidden, not destroyed, so the Form and its controls stay usable.
            ShowWindow(hwnd, SW_HIDE);
            win32::quit_when_no_window_shows();
            result = 0;
            return true;
        default:
            return TopLevelNative::message(message, wparam, lparam, result);
        }
    }

    // Files dropped from Explorer. Windows shows every drag over the window as
    // welcome, so a drop during a run is refused only here.
    void take_drop(HDROP drop) {
        const std::vector<std::wstring> paths = win32::dropped_paths(drop);
        // The handle is released right after the paths are copied, before any refusal below
        // returns.
        DragFinish(drop);
        // An empty accepts_drop or on_drop refuses every drop.
        if (!form.accepts_drop || !form.accepts_drop() || !form.on_drop)
            return;
        dispatch([&] {
            // on_drop receives a reader, so the picture is read only if the handler calls it.
            form.on_drop([&] { return win32::read_dropped_picture(paths, FileOrigin::dropped); });
        });
    }

    // One change of the client size, made by the program.
    void set_client_size(int width, int height) {
        if (width == client_width && height == client_height)
            return;
        // The tracked size is set before SetWindowPos, so the WM_SIZE sent during that call finds
        // no change.
        client_width = width;
        client_height = height;
        // Its WM_SIZE finds the size already tracked and does nothing more.
        const SIZE frame = frame_for(width, height, win32::scale_of(hwnd));
        SetWindowPos(hwnd, nullptr, 0, 0, frame.cx, frame.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        move_anchored();
        call_directly([&] { dispatch(form.on_resize); });
    }

    void size_changed_by_system(int width, int height) {
        if (width == client_width && height == client_height)
            return;
        client_width = width;
        client_height = height;
        move_anchored();
        dispatch(form.on_resize);
    }

    // A bottom anchor keeps the designed distance from the bottom edge,
    // designed_height - designed_top; a right anchor likewise from the right.
    void move_anchored() {
        for (const Anchored& a : anchored) {
            const Rect place = a.control->bounds();
            switch (a.anchor) {
            case Anchor::left_top:
                break;
            case Anchor::left_bottom:
                // For example, with designed height 400 and designed top 360, the control sits 40
                // from the bottom. A client height of 500 then puts it at top 460. Its current
                // left edge is kept.
                a.control->move(place.left, client_height - (designed_height - a.designed_top));
                break;
            case Anchor::right_bottom:
                a.control->move(client_width - (designed_width - a.designed_left),
                                client_height - (designed_height - a.designed_top));
                break;
            }
        }
    }

    // designed_left and designed_top are read when anchor is called. Control offsets are measured
    // against designed_width and designed_height, so anchor has to be called while the control is
    // still at its designed place.
    struct Anchored {
        Control* control;
        Anchor anchor;
        int designed_left, designed_top;
    };

    Form& form;
    // The designed size never changes after construction; client_width and client_height follow
    // the window.
    int designed_width, designed_height;
    int client_width, client_height;
    bool centre_pending = false;
    std::vector<Anchored> anchored;
};

FormNative& form_native(const Form& form) {
    return static_cast<FormNative&>(form.native());
}

} // namespace

Form::Form(const std::string& title, int designed_client_width, int designed_client_height,
           Colour background) {
    auto native = std::make_unique<FormNative>(background, designed_client_width,
                                               designed_client_height, *this);
    // Made for the desktop's scale; once Windows tells the screen it lies
    // on, at that one's.
    SIZE frame = frame_for(designed_client_width, designed_client_height, win32::scale_of(nullptr));
    HWND window = win32::create_window(*native, win32::container_class, win32::wide(title).c_str(),
                                       form_style, 0, nullptr,
                                       {CW_USEDEFAULT, CW_USEDEFAULT, frame.cx, frame.cy});
    // The frame is recomputed at the scale of the screen the window was placed on.
    frame = frame_for(designed_client_width, designed_client_height, win32::scale_of(window));
    SetWindowPos(window, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    attach(std::move(native));
    set_accessible_name(spoken_title(title));
    // Without DragAcceptFiles, Windows never sends WM_DROPFILES.
    DragAcceptFiles(win32::hwnd(*this), TRUE);
}

int Form::client_width() const {
    return form_native(*this).client_width;
}

int Form::client_height() const {
    return form_native(*this).client_height;
}

void Form::set_client_width(int width) {
    form_native(*this).set_client_size(width, client_height());
}

void Form::set_client_height(int height) {
    form_native(*this).set_client_size(client_width(), height);
}

void Form::anchor(Control& control, Anchor anchor) {
    form_native(*this).anchored.push_back({&control, anchor, control.left(), control.top()});
}

void Form::centre_when_first_shown() {
    form_native(*this).centre_pending = true;
}

Rect Form::frame_bounds() const {
    RECT r;
    GetWindowRect(win32::hwnd(*this), &r);
    return win32::scale_of(win32::hwnd(*this)).logical_rect(r);
}

double Form::refresh_rate() const {
    HDC dc = GetDC(win32::hwnd(*this));
    const int rate = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(win32::hwnd(*this), dc);
    // VREFRESH gives 0 or 1 when the rate is the hardware default, and 60 is assumed in that case.
    return rate > 1 ? rate : 60;
}

void Form::close() {
    // This takes the same path as a user's close: on_close runs, the window hides, and the program
    // may quit.
    SendMessageW(win32::hwnd(*this), WM_CLOSE, 0, 0);
}

// For example, "Ctrl+S" gives with_ctrl true and the code 'S', which matches the virtual-key code
// for S. Lower-case letters, digits and other key names throw.
void Form::add_shortcut(const std::string& keys, std::function<void()> handler) {
    std::string key = keys;
    const std::string ctrl = "Ctrl+";
    const bool with_ctrl = key.compare(0, ctrl.size(), ctrl) == 0;
    if (with_ctrl)
        key.erase(0, ctrl.size());
    UINT code = 0;
    if (key == "Return")
        code = VK_RETURN;
    else if (key == "Escape")
        code = VK_ESCAPE;
    else if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
        code = UINT(key[0]);
    else
        throw std::invalid_argument("no such shortcut: " + keys);
    static_cast<win32::TopLevelNative&>(native()).shortcuts.push_back(
        {code, with_ctrl, std::move(handler)});
}

Size primary_screen_size() {
    // The screen size comes in device pixels, converted here at the desktop's scale.
    const win32::ScreenScale scale = win32::scale_of(nullptr);
    return {scale.logical(GetSystemMetrics(SM_CXSCREEN)),
            scale.logical(GetSystemMetrics(SM_CYSCREEN))};
}

} // namespace duskline::platform
