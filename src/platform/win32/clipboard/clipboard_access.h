// Opening Windows' clipboard, and the formats the program speaks that have
// no number of their own.
#pragma once

#include <windows.h>

namespace duskline::platform::win32 {

// The registered formats "PNG" (what image programs and Wine's bridge to X
// offer) and "JFIF" (JPEG files, as some programs offer photographs).
UINT png_clipboard_format();
UINT jfif_clipboard_format();

// The clipboard, open for as long as this lives, for owner (whose window
// becomes the clipboard's owner when it empties it) or for no window.
class OpenClipboardScope {
  public:
    explicit OpenClipboardScope(HWND owner = nullptr);
    ~OpenClipboardScope();
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool open() const { return open_; }

  private:
    bool open_ = false;
};

} // namespace duskline::platform::win32
