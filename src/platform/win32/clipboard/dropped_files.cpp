#include "dropped_files.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <optional>

#include "copied_pictures.h"
#include "encoded_picture.h"
#include "failure.h"
#include "picture_limits.h"
#include "wic_decode.h"

namespace duskline::platform::win32 {
namespace {

std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// On a share, by its path or by the drive it lies on.
bool is_elsewhere(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return true;
    if (text.rfind(L"\\\\", 0) == 0 && text.rfind(L"\\\\?\\", 0) != 0 &&
        text.rfind(L"\\\\.\\", 0) != 0)
        return true;
    const std::wstring root = path.root_path().native();
    return !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

CopiedFileAttempt picture_at(const std::filesystem::path& path, FileOrigin origin) {
    const std::string named = utf8(path);
    const auto problem = [&](CopiedFileProblem kind) {
        return CopiedFileAttempt{std::nullopt, copied_file_message(kind, named, origin)};
    };
    if (is_elsewhere(path))
        return problem(CopiedFileProblem::elsewhere);
    std::error_code error;
    std::ifstream file;
    if (std::filesystem::is_regular_file(path, error))
        file.open(path, std::ios::binary);
    if (!file.is_open())
        return problem(CopiedFileProblem::unopenable);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return problem(CopiedFileProblem::unreadable_file);
    // Told by its first bytes, or by what a decoder of the system's reads of
    // it, before the whole file is read.
    uint8_t start[64] = {};
    file.read(reinterpret_cast<char*>(start), sizeof start);
    if (!has_known_signature(start, size_t(file.gcount())) && !wic_reads_file(path.native()))
        return problem(CopiedFileProblem::not_a_picture);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        throw_copied_file_out_of_memory(named, origin);
    } catch (const std::length_error&) {
        throw_copied_file_out_of_memory(named, origin);
    }
    file.clear(); // a file shorter than the start looked at ended the stream
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file || size_t(file.gcount()) != bytes.size())
        return problem(CopiedFileProblem::unreadable_file);
    try {
        return {decode_encoded_picture(bytes.data(), bytes.size(), OrientationTag::applied), {}};
    } catch (const PictureTooLarge&) {
        throw;
    } catch (const Failure&) {
        return problem(CopiedFileProblem::unreadable_picture);
    }
}

} // namespace

std::vector<std::wstring> dropped_paths(HDROP drop) {
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
        if (path.empty())
            continue;
        DragQueryFileW(drop, i, path.data(), UINT(path.size() + 1));
        paths.push_back(std::move(path));
    }
    return paths;
}

Picture read_dropped_picture(const std::vector<std::wstring>& paths, FileOrigin origin) {
    return first_copied_picture(
        paths.size(), [&](size_t i) { return picture_at(paths[i], origin); }, origin);
}

} // namespace duskline::platform::win32
