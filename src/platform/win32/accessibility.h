// What Windows' accessibility (MSAA, and UI Automation through it) tells
// screen readers of our windows beyond what Windows knows itself: names for
// controls without a caption, descriptions, and a slider's value as its
// read-out shows it. Annotations through Windows' own IAccPropServices; if
// that cannot be had, the controls stay as Windows describes them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace duskline::platform::win32 {

enum class AccessibleText { name, description };
void set_accessible_text(HWND window, AccessibleText which, const std::string& text);

// The window's value, asked for whenever a screen reader wants it. Cleared
// with clear_accessible_value() before the window goes.
void serve_accessible_value(HWND window, std::function<std::wstring()> value);
void clear_accessible_value(HWND window);

} // namespace duskline::platform::win32
