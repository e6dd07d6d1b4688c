// The POSIX side of files.h: every call of the system for files.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "files.h"

namespace sysio {

// realpath may write up to PATH_MAX bytes into `resolved`, so the layer's buffer length must be at
// least that.
static_assert(kPathBytes >= PATH_MAX, "realpath writes up to PATH_MAX bytes");
// The device and inode numbers are widened into FileIdentity's 64-bit fields, which keeps every
// bit only when neither type is wider.
static_assert(sizeof(dev_t) <= sizeof(uint64_t) && sizeof(ino_t) <= sizeof(uint64_t));

namespace {

// Narrowed by the umask, as any new file.
constexpr mode_t kNewFileMode = 0666;
// The nine permission bits plus set-user-ID, set-group-ID and sticky (07000), as
// FileInfo::permissions keeps them.
constexpr mode_t kPermissionBits = 07777;

int fd(FileHandle file) {
    return static_cast<int>(file.native);
}

// Any negative result of open, fcntl and the like becomes -1, so isOpen tells a failed call from
// an open file.
FileHandle handle(int fd) {
    return {fd < 0 ? -1 : intptr_t{fd}};
}

// SymbolicLink can come only from pathInfo without followLinks, since fstat and stat describe what
// a link leads to.
FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Directory;
    }
    if (S_ISLNK(mode)) {
        return FileKind::SymbolicLink;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::NamedPipe;
    }
    if (S_ISCHR(mode)) {
        return FileKind::CharacterDevice;
    }
    if (S_ISBLK(mode)) {
        return FileKind::BlockDevice;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    return FileKind::Other;
}

FileInfo infoOf(const struct stat& st) {
    FileInfo info;
    info.kind = kindOf(st.st_mode);
    info.size = static_cast<int64_t>(st.st_size);
    info.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    info.permissions = static_cast<uint32_t>(st.st_mode & kPermissionBits);
    info.owner = static_cast<uint32_t>(st.st_uid);
    info.group = static_cast<uint32_t>(st.st_gid);
    return info;
}

// True only for a valid descriptor on the same device and inode whose access mode is write-only or
// read-write; a read-only descriptor on the file does not count.
bool holdsForWriting(int descriptor, const FileIdentity& file) {
    struct stat opened;
    if (descriptor < 0 || ::fstat(descriptor, &opened) != 0 ||
        !sameFile(infoOf(opened).identity, file)) {
        return false;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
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
    // The digits[0] test rejects what strtol would still accept, such as leading spaces or a sign
    // ("/dev/fd/+1"); the upper bound keeps the value within int, and "/dev/fd/3x" fails on *end.
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(path, prefix, length) == 0) {
            const char* digits = path + length;
            char* end = nullptr;
            errno = 0;
            const long descriptor = std::strtol(digits, &end, 10);
            if (end != digits && *end == '\0' && errno == 0 && descriptor >= 0 &&
                descriptor <= 0x7FFFFFFF && digits[0] >= '0' && digits[0] <= '9') {
                return static_cast<int>(descriptor);
            }
        }
    }
    return -1;
}

// Without /proc/self/fd only the three standard descriptors are tried, stdout first, and the first
// holder wins; otherwise every listed descriptor is checked and the lowest holder kept.
int lowestHolder(const FileIdentity& file) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
            if (holdsForWriting(descriptor, file)) {
                return descriptor;
            }
        }
        return -1;
    }
    int lowest = -1;
    while (const dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        // "." and ".." fail to parse, and the directory stream's own descriptor is skipped as it
        // belongs to the listing, not the caller.
        if (end == entry->d_name || *end != '\0' || descriptor == ::dirfd(fds)) {
            continue;
        }
        // The comparison comes first so that descriptors above the current best need no fstat or
        // fcntl.
        if ((lowest < 0 || descriptor < lowest) &&
            holdsForWriting(static_cast<int>(descriptor), file)) {
            lowest = static_cast<int>(descriptor);
        }
    }
    ::closedir(fds);
    return lowest;
}

}  // namespace

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.object == b.object;
}

FileHandle openToRead(const char* path) {
    return handle(::open(path, O_RDONLY | O_CLOEXEC));
}

FileHandle openToWrite(const char* path) {
    return handle(::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, kNewFileMode));
}

FileHandle openToWriteHere(const char* path) {
    // O_NONBLOCK does nothing to a regular file, so it may stay set.
    return handle(::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                         kNewFileMode));
}

CreateResult createNew(const char* path, NewFileAccess access, FileHandle* file) {
    const mode_t mode = access == NewFileAccess::Anyone ? kNewFileMode : S_IRUSR | S_IWUSR;
    *file = handle(::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file->isOpen()) {
        return CreateResult::Created;
    }
    // O_EXCL makes open fail with EEXIST when anything stands at the path, a dangling symbolic
    // link included, which is reported as NameTaken; every other error is Failed.
    return errno == EEXIST ? CreateResult::NameTaken : CreateResult::Failed;
}

FileHandle duplicate(FileHandle file) {
    // F_DUPFD_CLOEXEC takes the lowest free descriptor and sets close-on-exec on it; both
    // descriptors share the open file's offset.
    return handle(::fcntl(fd(file), F_DUPFD_CLOEXEC, 0));
}

bool closeFile(FileHandle* file) {
    if (!file->isOpen()) {
        return false;
    }
    const bool closed = ::close(fd(*file)) == 0;
    // The handle is cleared whether or not close succeeds, so a second closeFile returns false
    // instead of closing a number that may have been reused.
    file->native = -1;
    return closed;
}

int64_t readInFull(FileHandle file, void* buffer, int64_t length, bool* failed) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd(file), bytes + got, static_cast<size_t>(length - got));
        if (n > 0) {
            got += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *failed = true;
            break;
        }
    }
    return got;
}

int64_t readInFullAt(FileHandle file, int64_t position, void* buffer, int64_t length,
                     bool* failed) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t got = 0;
    while (got < length) {
        // Each pread starts at position + got, so a partial read resumes right after the bytes
        // already got.
        const ssize_t n = ::pread(fd(file), bytes + got, static_cast<size_t>(length - got),
                                  static_cast<off_t>(position + got));
        if (n > 0) {
            got += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *failed = true;
            break;
        }
    }
    return got;
}

bool writeInFull(FileHandle file, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd(file), bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that moves 0 bytes is taken as failure, so the loop cannot spin without
        // progress.
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool writeInFullAt(FileHandle file, int64_t position, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd(file), bytes + done, size - done,
                                   static_cast<off_t>(position + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

int64_t seekToEnd(FileHandle file) {
    // For a regular file the returned offset equals its size in bytes.
    const off_t end = ::lseek(fd(file), 0, SEEK_END);
    return end < 0 ? -1 : static_cast<int64_t>(end);
}

bool seekToStart(FileHandle file) {
    // lseek returns the new offset, so success is exactly a return of 0.
    return ::lseek(fd(file), 0, SEEK_SET) == 0;
}

std::FILE* streamForWriting(FileHandle file) {
    // fdopen takes the descriptor as it is; when it fails the descriptor stays open for the caller
    // to close.
    return ::fdopen(fd(file), "wb");
}

std::FILE* discardingStream() {
    return std::fopen("/dev/null", "w");
}

bool fileInfo(FileHandle file, FileInfo* info) {
    struct stat st;
    if (!file.isOpen() || ::fstat(fd(file), &st) != 0) {
        return false;
    }
    *info = infoOf(st);
    return true;
}

PathLookup pathInfo(const char* path, bool followLinks, FileInfo* info) {
    struct stat st;
    // A followed link that leads nowhere fails with ENOENT and so is Missing, like an absent path.
    if ((followLinks ? ::stat(path, &st) : ::lstat(path, &st)) != 0) {
        return errno == ENOENT ? PathLookup::Missing : PathLookup::Failed;
    }
    *info = infoOf(st);
    return PathLookup::Found;
}

bool userMayWrite(const char* path) {
    // access checks with the process's real user and group IDs, not the effective ones.
    return ::access(path, W_OK) == 0;
}

bool resolvePath(const char* path, char* resolved) {
    return ::realpath(path, resolved) != nullptr;
}

FileHandle handleHoldingForWriting(const char* path, const FileIdentity& file) {
    const int named = namedDescriptor(path);
    // namedDescriptor's -1 fails holdsForWriting, as does a named descriptor open only for
    // reading, and either falls through to the scan.
    if (holdsForWriting(named, file)) {
        return handle(named);
    }
    return handle(lowestHolder(file));
}

bool syncFile(FileHandle file) {
    return ::fsync(fd(file)) == 0;
}

bool truncateFile(FileHandle file) {
    return ::ftruncate(fd(file), 0) == 0;
}

bool renameFile(const char* from, const char* to) {
    return ::rename(from, to) == 0;
}

bool removeFile(const char* path) {
    return ::unlink(path) == 0;
}

bool takeOverAttributes(FileHandle file, const FileInfo& old) {
    const uid_t owner = static_cast<uid_t>(old.owner);
    const gid_t group = static_cast<gid_t>(old.group);
    // chown is tried only when owner or group differs from the process's effective IDs; when
    // changing both fails and the group differs, the group alone is tried (owner -1 leaves it),
    // and neither result is checked.
    if (owner != ::geteuid() || group != ::getegid()) {
        if (::fchown(fd(file), owner, group) != 0 && group != ::getegid() &&
            ::fchown(fd(file), static_cast<uid_t>(-1), group) != 0) {
            // Left in the process's own group.
        }
    }
    // fchmod runs last and its result is the function's result: a file that was 04755 gets its
    // set-user-ID bit back after fchown cleared it.
    return ::fchmod(fd(file), static_cast<mode_t>(old.permissions)) == 0;
}

long processId() {
    return static_cast<long>(::getpid());
}

bool randomBytes(void* buffer, size_t size) {
    // A short count, as well as an error such as EAGAIN before the pool is ready, counts as
    // failure; there is no retry.
    return ::getrandom(buffer, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

}  // namespace sysio
