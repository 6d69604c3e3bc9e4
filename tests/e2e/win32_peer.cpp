// A Windows program beside duskline.exe under Wine, for the end-to-end test:
// it reads what the program's windows say, which the X server cannot see
// (a Win32 control is no window of its own there).
//
//   win32_peer texts <title>
// prints the text of every child window with a text in the shown top-level
// windows captioned exactly <title>, each followed by a line "--"; exits 1
// when no such window shows.
//
//   win32_peer formats
// prints the Windows clipboard's sequence number (it grows with every
// change), then its formats, one a line: a registered format by its name, a
// standard one by its number. Wine brings what an X program offers onto it a
// moment after the X program took the clipboard.
//
// Built by the test itself with MinGW-w64.
#include <windows.h>

#include <string>

namespace {

struct Search {
    std::wstring title;
    std::wstring found;
    bool any = false;
};

std::wstring text_of(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

BOOL CALLBACK add_child_text(HWND child, LPARAM search) {
    const std::wstring text = text_of(child);
    if (!text.empty())
        reinterpret_cast<Search*>(search)->found += text + L"\n--\n";
    return TRUE;
}

BOOL CALLBACK visit_top_level(HWND window, LPARAM given) {
    auto* search = reinterpret_cast<Search*>(given);
    if (IsWindowVisible(window) && text_of(window) == search->title) {
        search->any = true;
        EnumChildWindows(window, add_child_text, given);
    }
    return TRUE;
}

void write_utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), DWORD(bytes.size()), &written,
              nullptr);
}

int print_formats() {
    if (!OpenClipboard(nullptr))
        return 1;
    // The first line: the sequence number and the class of the owner's window.
    wchar_t owner[256] = L"-";
    if (const HWND window = GetClipboardOwner())
        if (GetClassNameW(window, owner, 256) == 0)
            lstrcpyW(owner, L"-");
    std::wstring lines = std::to_wstring(GetClipboardSequenceNumber()) + L" " + owner + L"\n";
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        wchar_t name[256];
        const int length = GetClipboardFormatNameW(format, name, 256);
        lines +=
            (length > 0 ? std::wstring(name, size_t(length)) : std::to_wstring(format)) + L"\n";
    }
    CloseClipboard();
    write_utf8(lines);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"formats")
        return print_formats();
    if (argc != 3 || std::wstring(argv[1]) != L"texts") {
        write_utf8(L"usage: win32_peer texts <title> | formats\n");
        return 2;
    }
    Search search{argv[2], {}, false};
    EnumWindows(visit_top_level, reinterpret_cast<LPARAM>(&search));
    write_utf8(search.found);
    return search.any ? 0 : 1;
}
