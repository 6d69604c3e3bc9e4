/*
 * Paints a push button's face through its window's visual style, choosing the style's state from
 * the button's enabled flag, its pushed and hot bits and whether it is the default button. It then
 * draws the caption itself, in the font the button holds, and adds the shared focus frame on top.
 */
#include "themed_button.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <string>

#include "native.h"

namespace duskline::platform::win32 {

namespace {

// The checks run in order of precedence: a disabled button shows as disabled even while pressed,
// and a pressed one shows as pressed even under the mouse.
int push_button_state(HWND button) {
    if (!IsWindowEnabled(button))
        return PBS_DISABLED;
    const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
    if (state & BST_PUSHED)
        return PBS_PRESSED;
    if (state & BST_HOT)
        return PBS_HOT;
    const bool default_button =
        (GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    return default_button ? PBS_DEFAULTED : PBS_NORMAL;
}

} // namespace

bool paint_themed_button(HWND button) {
    const HTHEME theme = GetWindowTheme(button);
    if (theme == nullptr)
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(button, &paint);
    RECT area;
    GetClientRect(button, &area);
    const int state = push_button_state(button);
    if (IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state))
        DrawThemeParentBackground(button, dc, &area);
    DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &area, nullptr);

    RECT content = area;
    GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, &area, &content);
    // The system colour is set first, and the style's text colour is read over it.
    COLORREF colour = GetSysColor(state == PBS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    GetThemeColor(theme, BP_PUSHBUTTON, state, TMT_TEXTCOLOR, &colour);
    const int length = GetWindowTextLengthW(button);
    std::wstring caption(size_t(length) + 1, L'\0');
    // The buffer holds the length plus the terminator and is then cut to the count GetWindowTextW
    // copied, so a shorter or empty caption leaves no trailing zeros for DrawTextW to draw.
    caption.resize(size_t(GetWindowTextW(button, caption.data(), length + 1)));
    // The button's font is selected only for the caption and the previous one put back before the
    // focus frame and EndPaint.
    const HGDIOBJ was =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, caption.c_str(), int(caption.size()), &content,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, was);

    if (GetFocus() == button)
        draw_focus_frame(dc, area);
    EndPaint(button, &paint);
    return true;
}

} // namespace duskline::platform::win32
