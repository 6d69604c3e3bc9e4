/*
 * Reads the paths named by a CF_HDROP block and finds the first that names a local picture file.
 * Each path is turned into UTF-8 for messages and refused when it lies on a network share. Any
 * other path goes to read_picture_in_file with a pair of functions: a quick test of its first 64
 * bytes, or of what WIC reads, and then the full decode with JPEG orientation applied.
 * first_copied_picture walks the paths in order.
 */
#include "dropped_files.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "copied_pictures.h"
#include "encoded_picture.h"
#include "picture_file_reading.h"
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
    // The long form of a share path, \\?\UNC\server\share.
    if (text.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return true;
    if (text.rfind(L"\\\\", 0) == 0 && text.rfind(L"\\\\?\\", 0) != 0 &&
        text.rfind(L"\\\\.\\", 0) != 0)
        return true;
    const std::wstring root = path.root_path().native();
    // A drive letter mapped to a share reports DRIVE_REMOTE; a relative path has an empty root and
    // passes.
    return !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

CopiedFileAttempt picture_at(const std::filesystem::path& path, FileOrigin origin) {
    const std::string named = utf8(path);
    if (is_elsewhere(path))
        return {std::nullopt, copied_file_message(CopiedFileProblem::elsewhere, named, origin)};
    const PictureFileDecoder decoder{
        // Told by its first bytes, or by what a decoder of the system's reads
        // of it, before the whole file is read.
        [](const std::filesystem::path& file_path) {
            uint8_t start[64] = {};
            std::ifstream file(file_path, std::ios::binary);
            file.read(reinterpret_cast<char*>(start), sizeof start);
            // gcount keeps a file shorter than 64 bytes from being judged by zeroed bytes it never
            // had.
            return has_known_signature(start, size_t(file.gcount())) ||
                   wic_reads_file(file_path.native());
        },
        [](const uint8_t* data, size_t size) {
            return decode_encoded_picture(data, size, OrientationTag::applied);
        }};
    return read_picture_in_file(path, named, origin, decoder);
}

} // namespace

std::vector<std::wstring> dropped_paths(HDROP drop) {
    std::vector<std::wstring> paths;
    // The index 0xFFFFFFFF asks for the number of files.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With no buffer the call gives the length without the null, and the fill below passes one
        // more for the null that std::wstring keeps.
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
