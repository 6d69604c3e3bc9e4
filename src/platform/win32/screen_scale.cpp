#include "screen_scale.h"

namespace duskline::platform::win32 {

namespace {

// Windows 10's per-window DPI functions, looked up so that the program still
// starts on a Windows without them.
template <typename Function> Function user32_function(const char* name) {
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    // Through a pointer to a function of no arguments, the type meant for
    // casts between function types.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

UINT desktop_dpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : USER_DEFAULT_SCREEN_DPI;
}

} // namespace

RECT ScreenScale::device_rect(const Rect& r) const {
    return {device(r.left), device(r.top), device(r.left + r.width), device(r.top + r.height)};
}

Rect ScreenScale::logical_rect(const RECT& r) const {
    const int left = logical(r.left), top = logical(r.top);
    return {left, top, logical(r.right) - left, logical(r.bottom) - top};
}

ScreenScale scale_of(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto get_dpi_for_window =
        user32_function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (window != nullptr && get_dpi_for_window != nullptr)
        if (const UINT dpi = get_dpi_for_window(window); dpi > 0)
            return {dpi};
    return {desktop_dpi()};
}

SIZE frame_size(DWORD style, DWORD ex_style, int width, int height, ScreenScale scale) {
    using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust_for_dpi =
        user32_function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    if (adjust_for_dpi == nullptr || !adjust_for_dpi(&r, style, FALSE, ex_style, scale.dpi))
        AdjustWindowRectEx(&r, style, FALSE, ex_style);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace duskline::platform::win32
