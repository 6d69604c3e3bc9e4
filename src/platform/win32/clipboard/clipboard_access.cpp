/*
 * Looks up the registered PNG and JFIF clipboard formats, and holds the clipboard open for a
 * scope, closing it only when opening succeeded.
 */
#include "clipboard_access.h"

namespace duskline::platform::win32 {

UINT png_clipboard_format() {
    static const UINT format = RegisterClipboardFormatW(L"PNG");
    return format;
}

UINT jfif_clipboard_format() {
    static const UINT format = RegisterClipboardFormatW(L"JFIF");
    return format;
}

OpenClipboardScope::OpenClipboardScope(HWND owner) {
    // Another program may hold it for a moment.
    for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
        open_ = OpenClipboard(owner) != FALSE;
        // Ten failed tries wait 200 ms in all, the last sleep included.
        if (!open_)
            Sleep(20);
    }
}

OpenClipboardScope::~OpenClipboardScope() {
    if (open_)
        CloseClipboard();
}

} // namespace duskline::platform::win32
