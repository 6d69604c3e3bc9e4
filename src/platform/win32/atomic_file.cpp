/*
 * Replaces a file's contents all at once. The bytes go into a new hidden file beside the target
 * and are flushed to disk, and that file is then moved over the target. Any Windows error along
 * the way removes the temporary file and throws FileNotWritten with a reason worded by reason_for.
 */
#include "atomic_file.h"

#include <windows.h>

#include "utf8_text.h"

namespace duskline::platform {
namespace {

std::string reason_for(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "the disk is full";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "you may not write that file, or another program has it open";
    case ERROR_WRITE_PROTECT:
        return "the disk cannot be written to";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return "the folder does not exist";
    default: {
        wchar_t* text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // If FormatMessageW finds no text, the error number is used. LocalFree of a null pointer
        // does nothing.
        std::wstring reason = text != nullptr ? text : L"Windows error " + std::to_wstring(error);
        LocalFree(text);
        // Trailing line breaks and full stops are dropped so the reason fits inside a longer
        // sentence. A message ending in ".\r\n" loses all three characters.
        while (!reason.empty() &&
               (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.'))
            reason.pop_back();
        return win32::narrow(reason);
    }
    }
}

[[noreturn]] void fail(DWORD error) {
    throw FileNotWritten(reason_for(error));
}

} // namespace

void write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::wstring target = win32::wide(path);
    // Hidden, beside the file, so that the move stays within one volume.
    const std::wstring temporary = target + L".duskline-" + std::to_wstring(GetCurrentProcessId()) +
                                   L"-" + std::to_wstring(GetTickCount64()) + L".tmp";
    // CREATE_NEW fails rather than overwrite if that name exists. Share mode 0 keeps other
    // programs out while it is written.
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail(GetLastError());
    auto give_up = [&](DWORD error) {
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        fail(error);
    };
    for (size_t written = 0; written < bytes.size();) {
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB: 3 GiB takes three
        // calls.
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - written, 1u << 30));
        DWORD n = 0;
        // A call that writes nothing counts as failure, or the loop would never end. give_up
        // throws, so the loop stops there.
        if (!WriteFile(file, bytes.data() + written, chunk, &n, nullptr) || n == 0)
            give_up(GetLastError());
        written += n;
    }
    // The data must be on disk before the move makes it the file's contents.
    if (!FlushFileBuffers(file))
        give_up(GetLastError());
    CloseHandle(file);
    // The old file's attributes, but not the hidden one given to the new.
    const DWORD old_attributes = GetFileAttributesW(target.c_str());
    SetFileAttributesW(temporary.c_str(), old_attributes != INVALID_FILE_ATTRIBUTES
                                              ? old_attributes & ~FILE_ATTRIBUTE_HIDDEN
                                              : FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        fail(error);
    }
}

} // namespace duskline::platform
