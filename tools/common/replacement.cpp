#include "replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "temporaryfiles.h"
#include "userpath.h"

namespace d88tools {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file
constexpr mode_t kPermissionBits = 07777;
constexpr int kTemporaryNameAttempts = 100;

// Creates a new file in the directory of `replaced`, named so that it cannot
// be mistaken for an output; records it for the signal handler.
int createTemporaryBeside(const char* replaced, const char* program, mode_t mode,
                          char (&temporaryPath)[PATH_MAX], int* slot) {
    const char* slash = std::strrchr(replaced, '/');
    const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - replaced + 1);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const int length = std::snprintf(temporaryPath, sizeof temporaryPath, "%.*s.%s-%ld-%d.tmp",
                                         directoryLength, replaced, program,
                                         static_cast<long>(::getpid()), attempt);
        if (length < 0 || length >= static_cast<int>(sizeof temporaryPath)) {
            return -1;
        }
        const SignalsHeldBack held;
        const int fd = ::open(temporaryPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            *slot = recordTemporaryFile(temporaryPath);
            if (*slot < 0) {
                ::unlink(temporaryPath);
                ::close(fd);
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// The new file takes over the old one's owner, group and permission bits.
// The owner is a courtesy that only a privileged process can extend; the
// group, which decides who else may read and write the file, any user can
// keep who belongs to it, so it is kept alone where the owner cannot be.
// Failing to keep either is no failure (the process's own user and group
// stand instead), while the permission bits must hold; they are set last,
// as changing the owner or group may clear the set-ID bits.
bool takeOverAttributes(int fd, const struct stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != ::getegid() &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Left in the process's own group.
        }
    }
    return ::fchmod(fd, old.st_mode & kPermissionBits) == 0;
}

OutputStatus writeInPlace(const char* path, const uint8_t* data, size_t size,
                          const FileIdentity* protectedFile) {
    int fd = -1;
    const OutputStatus opened = openUserPath(path, protectedFile, &fd);
    if (opened != OutputStatus::Done) {
        return opened;
    }
    const bool written = writeAll(fd, data, size);
    return ::close(fd) == 0 && written ? OutputStatus::Done : OutputStatus::WriteFailed;
}

bool isSymbolicLink(const char* path) {
    struct stat st;
    return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

PendingReplacement::~PendingReplacement() {
    abort();
}

OutputStatus PendingReplacement::begin(const char* target, const char* program, bool followLinks) {
    abort();
    if (std::strlen(target) >= sizeof replacedPath_) {
        return OutputStatus::CannotOpen;
    }
    std::strcpy(replacedPath_, target);
    replacesExisting_ = false;
    struct stat named;
    if (::lstat(target, &named) != 0) {
        if (errno != ENOENT) {
            return OutputStatus::CannotOpen;
        }
    } else {
        existing_ = named;
        // A link stays a link: the file it leads to is the one replaced.
        if (followLinks && S_ISLNK(named.st_mode) &&
            (::stat(target, &existing_) != 0 || ::realpath(target, replacedPath_) == nullptr)) {
            return OutputStatus::CannotOpen;
        }
        if (!S_ISREG(existing_.st_mode)) {
            return OutputStatus::NotRegularFile;
        }
        // Renaming needs only the directory's permission; a file that could
        // not have been written directly is not replaced either.
        if (::access(target, W_OK) != 0) {
            return OutputStatus::NotWritable;
        }
        replacesExisting_ = true;
    }
    const mode_t mode = replacesExisting_ ? S_IRUSR | S_IWUSR : kNewFileMode;
    fd_ = createTemporaryBeside(replacedPath_, program, mode, temporaryPath_, &slot_);
    return fd_ >= 0 ? OutputStatus::Done : OutputStatus::NoTemporaryFile;
}

OutputStatus PendingReplacement::commit(bool sync) {
    if (!active()) {
        return OutputStatus::WriteFailed;
    }
    bool done = !replacesExisting_ || takeOverAttributes(fd_, existing_);
    // On disk before the rename, so that a crash leaves the old file or the
    // whole new one, never an empty one.
    done = done && (!sync || ::fsync(fd_) == 0);
    done = ::close(fd_) == 0 && done;
    fd_ = -1;
    if (done) {
        const SignalsHeldBack held;
        done = ::rename(temporaryPath_, replacedPath_) == 0;
        if (done) {
            forgetTemporaryFile(slot_);
            slot_ = -1;
        }
    }
    if (!done) {
        removeTemporary();
        return OutputStatus::WriteFailed;
    }
    return OutputStatus::Done;
}

void PendingReplacement::abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (active()) {
        removeTemporary();
    }
}

void PendingReplacement::removeTemporary() {
    const SignalsHeldBack held;
    ::unlink(temporaryPath_);
    forgetTemporaryFile(slot_);
    slot_ = -1;
}

OutputStatus replaceFileContents(const char* path, const uint8_t* data, size_t size,
                                 const ReplaceOptions& options) {
    struct stat target;
    if (::stat(path, &target) == 0) {
        if (options.protectedFile != nullptr && isSameFile(target, *options.protectedFile)) {
            return OutputStatus::SameFileAsImage;
        }
        if (!S_ISREG(target.st_mode) || descriptorHoldingForWriting(path, target) >= 0) {
            return writeInPlace(path, data, size, options.protectedFile);
        }
    } else if (isSymbolicLink(path)) {
        // A link that leads nowhere yet: the file is created where it points.
        return writeInPlace(path, data, size, options.protectedFile);
    }
    PendingReplacement replacement;
    const OutputStatus begun = replacement.begin(path, options.program);
    if (begun != OutputStatus::Done) {
        return begun;
    }
    if (!writeAll(replacement.descriptor(), data, size)) {
        replacement.abort();
        return OutputStatus::WriteFailed;
    }
    return replacement.commit();
}

}  // namespace d88tools
