// The command keeps every file name in UTF-8, as Windows' wide arguments
// become and as Linux names are: a path is made from that text and told
// back in it, never through Windows' narrow code page, which cannot hold
// every name.
#pragma once

#include <filesystem>
#include <string>

namespace duskline::cli {

inline std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace duskline::cli
