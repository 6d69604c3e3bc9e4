/*
 * Asks through the common save dialog where a picture goes, offering PNG or JPEG. It opens in the
 * folder last saved to, or at first the user's Pictures folder, and returns the chosen path, or
 * nothing when cancelled.
 */
#include "save_dialog.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "native.h"

namespace duskline::platform {

std::optional<std::string> ask_where_to_save(const std::string& suggested_name) {
    // Kept across calls: empty, so the dialog picks its own folder, when Pictures cannot be found;
    // each save replaces it with that file's folder.
    static std::wstring folder = [] {
        wchar_t* pictures = nullptr;
        std::wstring path;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures)))
            path = pictures;
        CoTaskMemFree(pictures);
        return path;
    }();
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring suggested = win32::wide(suggested_name);
    // The suggestion is cut short so that the buffer's last null stays.
    suggested.copy(name.data(), std::min(suggested.size(), name.size() - 1));
    // Only a name ending in ".jpg", in any case, picks JPEG: "a.JPG" gives filter 2 and extension
    // jpg, "a.jpeg" stays PNG.
    const bool jpeg =
        suggested.size() > 4 && (_wcsicmp(suggested.c_str() + suggested.size() - 4, L".jpg") == 0);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = L"PNG image (*.png)\0*.png\0JPEG image (*.jpg, *.jpeg)\0*.jpg;*.jpeg\0";
    dialog.nFilterIndex = jpeg ? 2 : 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = L"save image";
    // Added to a name typed without an extension, as the type chosen has it,
    // before the dialog asks about overwriting.
    dialog.lpstrDefExt = jpeg ? L"jpg" : L"png";
    dialog.Flags =
        OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog))
        return std::nullopt;
    const std::wstring path = name.data();
    folder = path.substr(0, dialog.nFileOffset);
    return win32::narrow(path);
}

} // namespace duskline::platform
