/*
 * Reads a picture file's bytes after checking what can be checked without reading them, then
 * decodes them with a front end's PictureFileDecoder. read_picture_file_bytes reports a problem as
 * a message naming the file rather than throwing, except when memory for the bytes runs out.
 * read_picture_in_file passes the bytes to decoder.decode. It rewords a PictureTooLarge with the
 * file's name and turns a Failure into an unreadable-picture message.
 */
#include "picture_file_reading.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "failure.h"
#include "picture_limits.h"

namespace duskline::platform {
namespace {

// A read at a time: the C runtimes under some streams take a count of int.
constexpr size_t read_piece = size_t(64) << 20;

} // namespace

PictureFileBytes
read_picture_file_bytes(const std::filesystem::path& path, const std::string& named,
                        FileOrigin origin,
                        const std::function<bool(const std::filesystem::path&)>& reads) {
    const auto problem = [&](CopiedFileProblem kind) {
        return PictureFileBytes{{}, copied_file_message(kind, named, origin)};
    };
    // A regular file only: a FIFO or a device would never end.
    std::error_code error;
    std::ifstream file;
    // The error-code overload does not throw. A missing file or a non-regular one leaves file
    // closed, which reports unopenable.
    if (std::filesystem::is_regular_file(path, error))
        file.open(path, std::ios::binary);
    if (!file.is_open())
        return problem(CopiedFileProblem::unopenable);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return problem(CopiedFileProblem::unreadable_file);
    // The size alone refuses the file, before any memory is reserved for it.
    if (size > std::uintmax_t(max_picture_file_bytes))
        return problem(CopiedFileProblem::too_large_file);
    if (reads && !reads(path))
        return problem(CopiedFileProblem::not_a_picture);

    PictureFileBytes read;
    try {
        // A size beyond what a vector can hold throws length_error rather than bad_alloc, so both
        // are reported as out of memory.
        read.bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        throw_copied_file_out_of_memory(named, origin);
    } catch (const std::length_error&) {
        throw_copied_file_out_of_memory(named, origin);
    }
    for (size_t done = 0; done < read.bytes.size();) {
        // A 150 MiB file is read as 64, 64 and 22 MiB.
        const size_t piece = std::min(read_piece, read.bytes.size() - done);
        file.read(reinterpret_cast<char*>(read.bytes.data() + done), std::streamsize(piece));
        // A file that shrank after its size was taken gives a short read and is reported
        // unreadable.
        if (!file || size_t(file.gcount()) != piece)
            return problem(CopiedFileProblem::unreadable_file);
        done += piece;
    }
    return read;
}

CopiedFileAttempt read_picture_in_file(const std::filesystem::path& path, const std::string& named,
                                       FileOrigin origin, const PictureFileDecoder& decoder) {
    const PictureFileBytes read = read_picture_file_bytes(path, named, origin, decoder.reads);
    if (!read.problem.empty())
        return {std::nullopt, read.problem};
    try {
        // PictureOutOfMemory derives from std::bad_alloc, not Failure, so it is not caught here
        // and reaches the caller.
        return {decoder.decode(read.bytes.data(), read.bytes.size()), {}};
    } catch (const PictureTooLarge& too_large) {
        throw_copied_picture_too_large(too_large.width, too_large.height, named, origin);
    } catch (const Failure&) {
        return {std::nullopt,
                copied_file_message(CopiedFileProblem::unreadable_picture, named, origin)};
    }
}

} // namespace duskline::platform
