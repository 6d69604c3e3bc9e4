#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace duskline::platform {
namespace {

std::string reason_for(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EFBIG:
        return "the file would be larger than the disk allows";
    case EACCES:
    case EPERM:
        return "you may not write in that folder";
    case EROFS:
        return "the disk cannot be written to";
    case ENOENT:
    case ENOTDIR:
        return "the folder does not exist";
    default:
        return std::strerror(error);
    }
}

[[noreturn]] void fail(int error) {
    throw FileNotWritten(reason_for(error));
}

// The file the path names, its symbolic links followed; the path itself
// when it names nothing yet.
std::string target_of(const std::string& path) {
    struct stat link_status {};
    if (lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        fail(errno);
    return resolved;
}

// The permissions a new file gets: everyone's read and write less the
// process's umask (which can only be read by setting it).
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

void write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string target = target_of(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Hidden, beside the file, so that the rename stays within one disk.
    std::string temporary = folder + (folder == "." ? "/." : ".") + name + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    auto give_up = [&](int error) {
        close(fd);
        unlink(temporary.c_str());
        fail(error);
    };

    struct stat old {};
    const mode_t mode = stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : new_file_mode();
    if (fchmod(fd, mode) != 0)
        give_up(errno);
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            give_up(n < 0 ? errno : ENOSPC);
        written += size_t(n);
    }
    if (fsync(fd) != 0)
        give_up(errno);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail(error);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail(error);
    }
    // The rename itself on the disk too.
    const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        fsync(folder_fd);
        close(folder_fd);
    }
}

} // namespace duskline::platform
