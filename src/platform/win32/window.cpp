// The native windows behind the controls: the window classes of ours, the
// subclassing of the system's, and what every control does (control.h).
#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <map>
#include <tuple>

#include "accessibility.h"
#include "events.h"
#include "native.h"
#include "screen_scale.h"

namespace duskline::platform {

namespace win32 {
namespace {

// SetWindowSubclass and RemoveWindowSubclass pair on this id together with subclass_procedure.
constexpr UINT_PTR subclass_id = 1;

// A control that takes the focus is the one its window gives it back to.
void remember_focus(HWND control) {
    // Only a child is recorded: a top-level window taking the focus itself records nothing, and
    // give_focus_back checks again with IsChild.
    const HWND root = GetAncestor(control, GA_ROOT);
    if (root == control)
        return;
    // Only a root whose native is a TopLevelNative keeps a last focus; a root of any other kind,
    // or one with no native, records nothing.
    if (auto* top = dynamic_cast<TopLevelNative*>(native_of(root)))
        top->last_focus = control;
}

// Windows' frames cannot carry an exception: a failure that escapes a
// message is reported like a handler's (events.h), and the message counts
// as answered with 0.
bool answer_guarded(Control::Native* native, HWND window, UINT message, WPARAM wparam,
                    LPARAM lparam, LRESULT& result) {
    try {
        if (native == nullptr)
            return false;
        // The native and the window are unlinked both ways here, so the native's destructor finds
        // no handle and later lookups find no native; returning false still lets the default
        // processing run.
        if (message == WM_NCDESTROY) {
            native->hwnd = nullptr;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return false;
        }
        if (message == WM_SETFOCUS)
            remember_focus(window);
        return native->message(message, wparam, lparam, result);
    } catch (...) {
        report_failure(std::current_exception());
        // Returning true with 0 keeps the default procedure from also handling the message that
        // failed.
        result = 0;
        return true;
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The native passed by create_window is linked here, before answer_guarded looks it up, so
    // WM_NCCREATE and every later message reach it; any message that arrives before it finds no
    // native and goes to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* native = static_cast<Control::Native*>(create->lpCreateParams);
        native->hwnd = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(native));
    }
    LRESULT result = 0;
    if (answer_guarded(native_of(window), window, message, wparam, lparam, result))
        return result;
    return DefWindowProcW(window, message, wparam, lparam);
}

// The procedure for windows of system classes made by create_window: the native answers first, and
// only what it leaves goes on to the class's own procedure through DefSubclassProc.
LRESULT CALLBACK subclass_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    UINT_PTR, DWORD_PTR) {
    LRESULT result = 0;
    if (answer_guarded(native_of(window), window, message, wparam, lparam, result))
        return result;
    // The subclass is removed before WM_NCDESTROY is passed on, because answer_guarded has already
    // unlinked the native from the window.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, subclass_procedure, subclass_id);
    result = DefSubclassProc(window, message, wparam, lparam);
    // The system's controls draw a dotted grey focus line; ours goes over it.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        // A focus change invalidates and erases the whole control, so the frame drawn after
        // WM_PAINT appears or disappears.
        InvalidateRect(window, nullptr, TRUE);
    } else if (message == WM_PAINT && GetFocus() == window) {
        RECT area;
        GetClientRect(window, &area);
        // The frame is drawn after the control's own painting, through a fresh DC over the whole
        // client area.
        HDC dc = GetDC(window);
        draw_focus_frame(dc, area);
        ReleaseDC(window, dc);
    }
    return result;
}

void register_classes() {
    // A function-local static runs the registration once per process, even across threads; every
    // later call does nothing.
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls,
                                      ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = window_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The container class takes the icon named MAINICON from the module's resources; the plain
        // class below clears it.
        window_class.hIcon = LoadIconW(window_class.hInstance, L"MAINICON");
        window_class.lpszClassName = container_class;
        RegisterClassExW(&window_class);
        // Controls of ours that draw themselves whole: no background erased first.
        window_class.lpszClassName = plain_class;
        window_class.hIcon = nullptr;
        // The plain class reuses the same structure, with the same procedure and cursor, and is
        // redrawn whole when its width or height changes.
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        RegisterClassExW(&window_class);
        return true;
    }();
    (void)registered;
}

bool own_class(const wchar_t* window_class) {
    // Pointers are compared, not strings: only the constants container_class and plain_class
    // themselves count, so callers must pass those exact pointers.
    return window_class == container_class || window_class == plain_class;
}

} // namespace

void draw_focus_frame(HDC dc, RECT area) {
    const RECT outer = area;
    // A frame two pixels wide at the edge, white outside and black inside.
    const RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    FrameRect(dc, &outer, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

Control::Native* native_of(HWND window) {
    if (window == nullptr)
        return nullptr;
    // GWLP_USERDATA holds the native pointer that is set at creation and zeroed at WM_NCDESTROY.
    return reinterpret_cast<Control::Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HWND create_window(Control::Native& native, const wchar_t* window_class, const wchar_t* text,
                   DWORD style, DWORD ex_style, HWND parent, const Rect& bounds) {
    register_classes();
    // A top-level window takes its bounds as given. A child's bounds are scaled by its parent's
    // screen, and the child gets WS_CLIPSIBLINGS so that overlapping siblings do not paint over
    // each other.
    RECT place{bounds.left, bounds.top, bounds.left + bounds.width, bounds.top + bounds.height};
    if (parent != nullptr) {
        style |= WS_CHILD | WS_CLIPSIBLINGS;
        place = scale_of(parent).device_rect(bounds);
    }
    HWND window = CreateWindowExW(ex_style, window_class, text, style, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, parent,
                                  nullptr, GetModuleHandleW(nullptr), &native);
    if (window == nullptr)
        throw std::runtime_error("a window could not be made");
    // System classes never see the create parameter, so the link is made here after creation and
    // the subclass installed; messages sent while they are being made reach no native.
    if (!own_class(window_class)) {
        native.hwnd = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&native));
        SetWindowSubclass(window, subclass_procedure, subclass_id, 0);
    }
    if (parent != nullptr)
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return window;
}

ContainerNative::ContainerNative(Colour c) : colour(colorref(c)), brush(CreateSolidBrush(colour)) {}

ContainerNative::~ContainerNative() {
    // The window may already have gone with its parent, or hwnd may have been cleared at
    // WM_NCDESTROY; only a live window is destroyed, and this happens before the brush it paints
    // with is deleted.
    if (hwnd != nullptr && IsWindow(hwnd))
        DestroyWindow(hwnd);
    hwnd = nullptr;
    DeleteObject(brush);
}

bool ContainerNative::message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(hwnd, &area);
        FillRect(reinterpret_cast<HDC>(wparam), &area, brush);
        // A result of 1 tells Windows the background has been erased, here with this container's
        // brush.
        result = 1;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // Check boxes and sliders on this window's colour.
        SetBkColor(reinterpret_cast<HDC>(wparam), colour);
        // The brush stays owned by this container and is deleted in its destructor.
        result = reinterpret_cast<LRESULT>(brush);
        return true;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A child's notification comes to its parent with the child's handle in lparam and is
        // passed to the child's native. Menu and accelerator WM_COMMAND messages carry an lparam
        // of 0, which native_of turns into null, so they fall through.
        if (Control::Native* child = native_of(reinterpret_cast<HWND>(lparam))) {
            child->notification(message, wparam, lparam);
            result = 0;
            return true;
        }
        return false;
    case WM_SETCURSOR:
        // The hourglass over the whole program, or over the control under the
        // mouse (or one it lies in).
        for (HWND w = reinterpret_cast<HWND>(wparam); w != nullptr && w != GetParent(hwnd);
             w = GetParent(w)) {
            const Control::Native* under = native_of(w);
            // The walk runs from the window under the mouse, given in wparam, up through its
            // parents, and stops at this window or at this window's parent. Any live WaitCursor,
            // or a wait cursor set on any control along the way, shows the hourglass.
            if (waiting() || (under != nullptr && under->wait_cursor)) {
                SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                result = TRUE;
                return true;
            }
            if (w == hwnd)
                break;
        }
        // False leaves the cursor to the default handling, and so to the class cursor.
        return false;
    default:
        return false;
    }
}

// The colour comes from the ContainerNative holding the child, or is the system button face under
// any other parent.
COLORREF parent_colour(HWND child) {
    if (const auto* parent = dynamic_cast<const ContainerNative*>(native_of(GetParent(child))))
        return parent->colour;
    return GetSysColor(COLOR_BTNFACE);
}

// The brush is either the container's or a system colour brush, and the caller deletes neither.
HBRUSH parent_brush(HWND child) {
    if (const auto* parent = dynamic_cast<const ContainerNative*>(native_of(GetParent(child))))
        return parent->brush;
    return GetSysColorBrush(COLOR_BTNFACE);
}

namespace {

// Family, height in the screen's pixels, bold.
using FontKey = std::tuple<std::string, int, bool>;

// Fonts are cached by family, device height and weight, and nothing in this file removes them, so
// a control may keep a handle for as long as the process runs.
std::map<FontKey, HFONT>& fonts() {
    static std::map<FontKey, HFONT> made;
    return made;
}

HFONT font_for(const FontKey& key) {
    // For a new key, operator[] inserts a null handle, which marks the font as not yet made; a
    // CreateFontW that fails leaves it null, and it is tried again on the next call.
    HFONT& handle = fonts()[key];
    if (handle == nullptr) {
        const auto& [family, pixels, bold] = key;
        // A negative height asks for the character (em) height, without the
        // internal leading.
        handle = CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, wide(family).c_str());
    }
    return handle;
}

// Places window's controls, and those of the panels among them, for the
// scale to, from where they lie for the scale from, and lets each follow.
void lay_out_again(HWND window, ScreenScale from, ScreenScale to) {
    // Each child's window rectangle comes from GetWindowRect in screen pixels; MapWindowPoints
    // turns both of its corners into this window's client coordinates.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
        // The rectangle goes back to logical pixels by the old scale, then forward by the new one,
        // edge by edge. For example, going from 96 to 144 DPI, a child spanning 10 to 30 becomes
        // 15 to 45.
        const RECT place = to.device_rect(from.logical_rect(r));
        SetWindowPos(child, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The native then adjusts what it sizes itself, such as its font or a slider's thumb
        // length.
        if (Control::Native* native = native_of(child))
            native->scale_changed(from, to);
        wchar_t name[32];
        // Only windows of our container class are descended into, so the children of system
        // controls are left to those controls.
        if (GetClassNameW(child, name, 32) != 0 && lstrcmpW(name, container_class) == 0)
            lay_out_again(child, from, to);
    }
}

} // namespace

HFONT font_handle(const Font& font, HWND window) {
    // The font's logical height becomes device pixels for the window's screen: at 120 DPI, a font
    // of 16 pixels is made 20 high.
    return font_for({font.family, scale_of(window).device(font.pixels), font.bold});
}

HFONT rescaled_font(HFONT font, ScreenScale from, ScreenScale to) {
    // The key is found by its handle through a linear search, and a handle not made here comes
    // back unchanged. For example, 20 device pixels going from 120 to 144 DPI are 16 logical, so
    // the new font is 24 high.
    for (const auto& [key, handle] : fonts())
        if (handle == font) {
            const auto& [family, pixels, bold] = key;
            return font_for({family, to.device(from.logical(pixels)), bold});
        }
    return font;
}

bool TopLevelNative::give_focus_back() {
    // The remembered control may have been destroyed, had its handle reused outside this window,
    // or been hidden or disabled. In each of these cases false is returned and the message is
    // handled as usual.
    if (last_focus == nullptr || !IsWindow(last_focus) || !IsChild(hwnd, last_focus) ||
        !IsWindowVisible(last_focus) || !IsWindowEnabled(last_focus))
        return false;
    SetFocus(last_focus);
    return true;
}

bool TopLevelNative::message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    if (message == WM_CREATE) {
        // The scale at creation is kept, because WM_DPICHANGED carries only the new DPI while
        // lay_out_again also needs the old one.
        dpi = scale_of(hwnd).dpi;
        return false;
    }
    // Activated, not minimised (Windows would focus the bare window), or
    // the bare window given the focus: the control that had it takes it.
    const bool activated = message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE &&
                           HIWORD(wparam) == 0 && !IsIconic(hwnd);
    // The high word of WM_ACTIVATE's wparam is nonzero when the window is minimised. Answering 0
    // here keeps DefWindowProcW from focusing the bare window.
    if ((activated || message == WM_SETFOCUS) && give_focus_back()) {
        result = 0;
        return true;
    }
    if (message != WM_DPICHANGED)
        return ContainerNative::message(message, wparam, lparam, result);
    // Moved to a screen of another scale: the controls first, for the size
    // change that follows to find them in their new places, then the window
    // into the rectangle Windows suggests.
    const ScreenScale from{dpi}, to{HIWORD(wparam)};
    dpi = to.dpi;
    lay_out_again(hwnd, from, to);
    // The lparam of WM_DPICHANGED points to the suggested rectangle, in device pixels of the new
    // screen.
    const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
    SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Everything is invalidated and erased, down through all the children, because fonts and
    // places have changed.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    result = 0;
    return true;
}

COLORREF colorref(Colour colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

} // namespace win32

// The check native_of(hwnd) == this means only a window still linked to this native is destroyed;
// a window already unlinked, or a handle now used by another window, is left alone.
Control::Native::~Native() {
    // A child goes with its parent's window; then nothing is left to destroy.
    if (hwnd != nullptr && IsWindow(hwnd) && win32::native_of(hwnd) == this)
        DestroyWindow(hwnd);
}

bool Control::Native::message(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

void Control::Native::notification(UINT, WPARAM, LPARAM) {}

void Control::Native::scale_changed(win32::ScreenScale from, win32::ScreenScale to) {
    // Only a control that has a font gets a rescaled one; FALSE leaves the redrawing to the
    // RedrawWindow after the layout.
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)))
        SendMessageW(hwnd, WM_SETFONT,
                     reinterpret_cast<WPARAM>(win32::rescaled_font(font, from, to)), FALSE);
}

Control::Control() = default;
Control::~Control() = default;

void Control::attach(std::unique_ptr<Native> native) {
    // Replacing the native destroys the previous one, and with it its window if that window is
    // still linked to it.
    native_ = std::move(native);
}

namespace {

bool top_level(HWND window) {
    // A window counts as top-level here when it lacks WS_CHILD, which create_window gives to every
    // window that has a parent.
    return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0;
}

} // namespace

// The places and sizes below are the interface's (unscaled) pixels, turned
// into the screen's own by the window's scale.

Rect Control::bounds() const {
    HWND window = native_->hwnd;
    const win32::ScreenScale scale = win32::scale_of(window);
    RECT area;
    // A top-level window's bounds are its client area in screen coordinates; a child's bounds are
    // its whole window rectangle, relative to its parent's client area.
    if (top_level(window)) {
        GetClientRect(window, &area);
        MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    } else {
        GetWindowRect(window, &area);
        MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&area), 2);
    }
    return scale.logical_rect(area);
}

void Control::move(int left, int top) {
    const Rect now = bounds();
    const win32::ScreenScale scale = win32::scale_of(native_->hwnd);
    // A top-level window is placed by the corner of its frame at the scaled point, and its size is
    // kept.
    if (top_level(native_->hwnd)) { // by its frame
        SetWindowPos(native_->hwnd, nullptr, scale.device(left), scale.device(top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // By its edges, as it was made: on a screen scaled by a fraction its
    // size in the screen's pixels may change by one.
    const RECT place = scale.device_rect({left, top, now.width, now.height});
    RECT was;
    GetWindowRect(native_->hwnd, &was);
    const SIZE size{place.right - place.left, place.bottom - place.top};
    // When rounding gives the same device size, SWP_NOSIZE leaves the size untouched and only the
    // window's position changes.
    const bool same_size = size.cx == was.right - was.left && size.cy == was.bottom - was.top;
    SetWindowPos(native_->hwnd, nullptr, place.left, place.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (same_size ? SWP_NOSIZE : 0));
}

void Control::resize(int width, int height) {
    HWND window = native_->hwnd;
    const win32::ScreenScale scale = win32::scale_of(window);
    SIZE size;
    if (top_level(window)) {
        // For a top-level window, width and height are those of its client area, and frame_size
        // adds the frame for its styles and scale.
        size = win32::frame_size(DWORD(GetWindowLongPtrW(window, GWL_STYLE)),
                                 DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)), scale.device(width),
                                 scale.device(height), scale);
    } else {
        const Rect now = bounds();
        // A child is sized by its edges from its current logical corner. At 144 DPI, a child at
        // left 1 with width 3 spans 2 to 6, so it is 4 pixels wide rather than the 5 that scaling
        // the width alone would give.
        const RECT place = scale.device_rect({now.left, now.top, width, height});
        size = {place.right - place.left, place.bottom - place.top};
    }
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::show() {
    // Children are shown without being activated, so showing a control leaves the active window as
    // it was.
    ShowWindow(native_->hwnd, top_level(native_->hwnd) ? SW_SHOW : SW_SHOWNA);
}

void Control::hide() {
    ShowWindow(native_->hwnd, SW_HIDE);
}

bool Control::visible() const {
    return IsWindowVisible(native_->hwnd) != FALSE;
}

void Control::set_focus() {
    // SetFocus sends WM_SETFOCUS, which, through answer_guarded, also records the control as its
    // top window's last focus.
    SetFocus(native_->hwnd);
}

void Control::set_accessible_name(const std::string& name) {
    win32::set_accessible_text(native_->hwnd, win32::AccessibleText::name, name);
}

void Control::set_accessible_description(const std::string& description) {
    win32::set_accessible_text(native_->hwnd, win32::AccessibleText::description, description);
}

void Control::set_wait_cursor(bool waiting) {
    native_->wait_cursor = waiting;
}

void set_tab_order(std::initializer_list<Control*> controls) {
    // An empty list leaves the order as it was. Otherwise, if the first control's root window is a
    // TopLevelNative, its whole tab order is replaced by these controls, in the order given.
    if (controls.size() == 0)
        return;
    auto* root = dynamic_cast<win32::TopLevelNative*>(
        win32::native_of(GetAncestor(win32::hwnd(**controls.begin()), GA_ROOT)));
    if (root == nullptr)
        return;
    root->tab_order.clear();
    // The handles are stored as given; only the first control decides which window keeps the
    // order.
    for (const Control* control : controls)
        root->tab_order.push_back(win32::hwnd(*control));
}

} // namespace duskline::platform
