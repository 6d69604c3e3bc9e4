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
//   win32_peer offer <PNG | 8> <file>
// puts the file's bytes on the clipboard as "PNG", or a BMP file's as CF_DIB
// (8: the file without its 14-byte file header), as a Windows program's
// copy, and keeps it there until another program takes the clipboard over
// (two minutes at most). Its window's class is "duskline test peer".
//
// Built by the test itself with MinGW-w64.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

LRESULT CALLBACK peer_window(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROYCLIPBOARD)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

int offer(const std::wstring& format, const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const bool dib = format == L"8";
    const size_t skipped = dib ? 14 : 0;
    if (bytes.size() <= skipped)
        return 1;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = peer_window;
    window_class.lpszClassName = L"duskline test peer";
    RegisterClassW(&window_class);
    const HWND window = CreateWindowW(window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, nullptr, nullptr);
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes.size() - skipped);
    if (window == nullptr || data == nullptr)
        return 1;
    std::memcpy(GlobalLock(data), bytes.data() + skipped, bytes.size() - skipped);
    GlobalUnlock(data);
    const UINT id = dib ? UINT(CF_DIB) : RegisterClipboardFormatW(L"PNG");
    // Another program may hold the clipboard open for a while (one that
    // ends hands its copy over).
    bool open = false;
    for (int attempt = 0; attempt < 500 && !open; ++attempt) {
        open = OpenClipboard(window) != FALSE;
        if (!open)
            Sleep(20);
    }
    if (!open)
        return 1;
    EmptyClipboard();
    SetClipboardData(id, data);
    CloseClipboard();
    SetTimer(window, 1, 120000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"formats")
        return print_formats();
    if (argc == 4 && std::wstring(argv[1]) == L"offer")
        return offer(argv[2], argv[3]);
    if (argc != 3 || std::wstring(argv[1]) != L"texts") {
        write_utf8(L"usage: win32_peer texts <title> | formats | offer <PNG | 8> <file>\n");
        return 2;
    }
    Search search{argv[2], {}, false};
    EnumWindows(visit_top_level, reinterpret_cast<LPARAM>(&search));
    write_utf8(search.found);
    return search.any ? 0 : 1;
}
