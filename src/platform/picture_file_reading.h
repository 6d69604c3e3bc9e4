// A picture file read as paste, a drop and the file named at start read one,
// whatever the front end: a file larger than any allowed picture needs
// (max_picture_file_bytes) is refused from its size before a byte of it is
// read, so no file holds up the program or takes its memory for nothing; the
// rest is read whole and decoded by the front end's decoders, on the thread
// that asks (the window asks from a thread of its own, off_ui_thread.h). The
// decoders report what is wrong (a code, a size); the messages here name the
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "copied_pictures.h"
#include "picture.h"

namespace duskline::platform {

// How a front end tells and decodes a picture file.
struct PictureFileDecoder {
    // Whether the file at path begins as a picture the decoders read, told
    // without reading it whole.
    std::function<bool(const std::filesystem::path&)> reads;
    // The picture in the file's bytes, turned by its orientation tag. Throws
    // PictureTooLarge beyond the limits, PictureOutOfMemory when memory runs
    // out, and a Failure when the bytes do not decode.
    std::function<Picture(const uint8_t* data, size_t size)> decode;
};

// The bytes of the file at path (named so in messages), or why they hold no
// picture (problem): refused from its size beyond max_picture_file_bytes, and
// when reads is given and says no, before a byte is read. Throws a Failure
// naming the file when memory for its bytes runs out. duskline-cli reads its
// files here, to decode them in its own way (a row at a time where it can).
struct PictureFileBytes {
    std::vector<uint8_t> bytes;
    std::string problem; // empty when the bytes were read
};
PictureFileBytes
read_picture_file_bytes(const std::filesystem::path& path, const std::string& named,
                        FileOrigin origin,
                        const std::function<bool(const std::filesystem::path&)>& reads = {});

// The picture in the file at path (named so in messages), or why there is
// none. Throws a PictureTooLarge naming the file for a picture beyond the
// limits, a Failure naming it when memory for its bytes runs out, and
// PictureOutOfMemory when memory for its picture does.
CopiedFileAttempt read_picture_in_file(const std::filesystem::path& path, const std::string& named,
                                       FileOrigin origin, const PictureFileDecoder& decoder);

} // namespace duskline::platform
