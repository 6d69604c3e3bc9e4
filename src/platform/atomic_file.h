// Writes a file so that its path holds either the old file, whole, or the
// new one, whole, whatever happens meanwhile (a full disk, a crash, the power
// going): the bytes go to a new file beside it in the same folder, which is
// flushed to the disk and then renamed over the old one. The new file keeps
// the old one's permissions (a new one gets the usual ones); a symbolic link
// named is followed, so the file it points to is replaced, not the link.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace duskline::platform {

// Why a file could not be written, in words for the user ("the disk is
// full"). Nothing was changed at the path, and no temporary file is left.
class FileNotWritten : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// path is UTF-8 on Windows, the file system's own bytes elsewhere.
void write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace duskline::platform
