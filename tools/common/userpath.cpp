#include "userpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace d88tools {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file

bool holdsForWriting(int fd, const struct stat& file) {
    struct stat opened;
    if (fd < 0 || ::fstat(fd, &opened) != 0 || opened.st_dev != file.st_dev ||
        opened.st_ino != file.st_ino) {
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// The descriptor that a path of the form /dev/fd/N, /proc/self/fd/N,
// /dev/stdin, /dev/stdout or /dev/stderr names, or -1.
int namedDescriptor(const char* path) {
    if (std::strcmp(path, "/dev/stdin") == 0) {
        return STDIN_FILENO;
    }
    if (std::strcmp(path, "/dev/stdout") == 0) {
        return STDOUT_FILENO;
    }
    if (std::strcmp(path, "/dev/stderr") == 0) {
        return STDERR_FILENO;
    }
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(path, prefix, length) == 0) {
            const char* digits = path + length;
            char* end = nullptr;
            errno = 0;
            const long fd = std::strtol(digits, &end, 10);
            if (end != digits && *end == '\0' && errno == 0 && fd >= 0 && fd <= 0x7FFFFFFF &&
                digits[0] >= '0' && digits[0] <= '9') {
                return static_cast<int>(fd);
            }
        }
    }
    return -1;
}

int lowestHolder(const struct stat& file) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        for (const int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
            if (holdsForWriting(fd, file)) {
                return fd;
            }
        }
        return -1;
    }
    int lowest = -1;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == ::dirfd(fds)) {
            continue;
        }
        if ((lowest < 0 || fd < lowest) && holdsForWriting(static_cast<int>(fd), file)) {
            lowest = static_cast<int>(fd);
        }
    }
    ::closedir(fds);
    return lowest;
}

}  // namespace

int descriptorHoldingForWriting(const char* path, const struct stat& file) {
    const int named = namedDescriptor(path);
    if (holdsForWriting(named, file)) {
        return named;
    }
    return lowestHolder(file);
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

OutputStatus openUserPath(const char* path, const FileIdentity* image, int* fd) {
    struct stat named;
    if (::stat(path, &named) == 0) {
        if (image != nullptr && isSameFile(named, *image)) {
            return OutputStatus::SameFileAsImage;
        }
        const int holder = descriptorHoldingForWriting(path, named);
        if (holder >= 0) {
            *fd = ::fcntl(holder, F_DUPFD_CLOEXEC, 0);
            return *fd >= 0 ? OutputStatus::Done : OutputStatus::CannotOpen;
        }
    }
    const int opened = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, kNewFileMode);
    if (opened < 0) {
        return OutputStatus::CannotOpen;
    }
    // Checked on what was opened, so that no rename in between can slip the
    // image under the path before it is truncated.
    struct stat file;
    if (::fstat(opened, &file) != 0) {
        ::close(opened);
        return OutputStatus::CannotOpen;
    }
    if (image != nullptr && isSameFile(file, *image)) {
        ::close(opened);
        return OutputStatus::SameFileAsImage;
    }
    if (S_ISREG(file.st_mode) && ::ftruncate(opened, 0) != 0) {
        ::close(opened);
        return OutputStatus::CannotOpen;
    }
    *fd = opened;
    return OutputStatus::Done;
}

}  // namespace d88tools
