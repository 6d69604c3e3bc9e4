/*
 * Wraps the Windows open and save file dialogs. Both public functions fill an OPENFILENAMEW with
 * title, filter and flags, and chosen then runs it. chosen supplies a large name buffer and starts
 * in the last folder used by either dialog. After a successful choice it stores the chosen file's
 * folder for next time, and it returns nullopt on cancel or failure.
 */
#include "file_dialogs.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "native.h"

namespace duskline::platform {
namespace {

// The folder last opened from or saved to, shared by both dialogs; at
// first the user's pictures folder.
std::wstring& last_folder() {
    // The static is initialised once, on the first call. If the Pictures lookup fails, the path
    // stays empty and no initial folder is set.
    static std::wstring folder = [] {
        wchar_t* pictures = nullptr;
        std::wstring path;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &pictures)))
            path = pictures;
        // The buffer from SHGetKnownFolderPath must be freed whether or not the call succeeded.
        CoTaskMemFree(pictures);
        return path;
    }();
    return folder;
}

bool ends_with(const std::wstring& name, const wchar_t* ending) {
    const size_t n = wcslen(ending);
    // The comparison ignores case, so "photo.JPG" ends with ".jpg".
    return name.size() >= n && _wcsicmp(name.c_str() + name.size() - n, ending) == 0;
}

// Runs the dialog on a name buffer holding initial; the path chosen.
std::optional<std::string> chosen(OPENFILENAMEW& dialog, const std::wstring& initial, bool save) {
    // 32768 characters holds the longest extended-length path. The buffer is zero-filled, so any
    // copied name is terminated.
    std::vector<wchar_t> name(32768, L'\0');
    // At most size - 1 characters are copied, which keeps the last element zero.
    initial.copy(name.data(), std::min(initial.size(), name.size() - 1));
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = DWORD(name.size());
    // A folder set by the caller wins over the remembered one.
    if (dialog.lpstrInitialDir == nullptr && !last_folder().empty())
        dialog.lpstrInitialDir = last_folder().c_str();
    // OFN_NOCHANGEDIR keeps the process's current directory as it was.
    dialog.Flags |= OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_HIDEREADONLY;
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)))
        return std::nullopt;
    const std::wstring path = name.data();
    // nFileOffset indexes the file name within the path, so the folder keeps its backslash. For
    // example, "C:\pics\a.png" has offset 8, which gives "C:\pics\".
    last_folder() = path.substr(0, dialog.nFileOffset);
    return win32::narrow(path);
}

} // namespace

std::optional<std::string> ask_which_picture_to_open() {
    OPENFILENAMEW dialog{};
    dialog.lpstrTitle = L"open image";
    // Filter entries are name and pattern pairs separated by NULs. The literal's own terminator
    // after the last \0 ends the list.
    dialog.lpstrFilter = L"Pictures\0*.png;*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.gif;*.tif;*.tiff;"
                         L"*.ico;*.jxr;*.wdp\0All files\0*.*\0";
    dialog.Flags = OFN_FILEMUSTEXIST;
    return chosen(dialog, L"", false);
}

std::optional<std::string> ask_where_to_save(const std::string& suggested) {
    const std::wstring path = win32::wide(suggested);
    // Both kinds of slash are accepted. For example, "D:\out\shot.jpg" gives folder "D:\out\" and
    // name "shot.jpg", so the JPEG filter and the "jpg" extension are chosen.
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const bool jpeg = ends_with(name, L".jpg") || ends_with(name, L".jpeg");

    OPENFILENAMEW dialog{};
    dialog.lpstrTitle = L"save image";
    dialog.lpstrFilter = L"PNG image (*.png)\0*.png\0JPEG image (*.jpg, *.jpeg)\0*.jpg;*.jpeg\0";
    // Filter indices start at 1.
    dialog.nFilterIndex = jpeg ? 2 : 1;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // Added to a name typed without an extension, as the type chosen has it,
    // before the dialog asks about overwriting.
    dialog.lpstrDefExt = jpeg ? L"jpg" : L"png";
    dialog.Flags = OFN_OVERWRITEPROMPT;
    return chosen(dialog, name, true);
}

} // namespace duskline::platform
