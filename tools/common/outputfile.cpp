#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "userpath.h"

namespace d88tools {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as any new file

// What stands under a name that is no regular file; Done for a regular file.
OutputStatus refusedKind(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        return OutputStatus::SymbolicLink;
    }
    if (S_ISFIFO(st.st_mode)) {
        return OutputStatus::NamedPipe;
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return OutputStatus::Device;
    }
    if (S_ISSOCK(st.st_mode)) {
        return OutputStatus::Socket;
    }
    if (S_ISDIR(st.st_mode)) {
        return OutputStatus::Directory;
    }
    return S_ISREG(st.st_mode) ? OutputStatus::Done : OutputStatus::Device;
}

// Why a name could not be opened: a link (ELOOP), a pipe without a reader
// or a socket (ENXIO), a directory (EISDIR) say so by what stands there.
OutputStatus whyNotOpened(const char* name) {
    struct stat st;
    if (::lstat(name, &st) != 0) {
        return OutputStatus::CannotOpen;
    }
    const OutputStatus kind = refusedKind(st);
    return kind == OutputStatus::Done ? OutputStatus::CannotOpen : kind;
}

}  // namespace

bool nameStaysInCurrentDirectory(const char* name) {
    return std::strchr(name, '/') == nullptr;
}

OutputFile::~OutputFile() {
    // A replacement that was never finished is not put in place.
    if (replacing_) {
        failed_ = true;
    }
    finish();
}

OutputStatus OutputFile::take(int fd) {
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        return OutputStatus::CannotOpen;
    }
    return OutputStatus::Done;
}

// The target's new contents go straight into a temporary file beside it,
// which the replacement owns: no stream stands between, so that nothing is
// left to flush once it is committed or thrown away.
OutputStatus OutputFile::replaceWhole(const char* target, const char* program, bool followLinks) {
    const OutputStatus begun = replacement_.begin(target, program, followLinks);
    replacing_ = begun == OutputStatus::Done;
    return begun;
}

OutputStatus OutputFile::createForDiskName(const char* name, const FileIdentity* image,
                                           const char* program) {
    finish();
    failed_ = false;
    if (!nameStaysInCurrentDirectory(name)) {
        return OutputStatus::NameHasSlash;
    }
    // No truncation yet: what the name leads to is looked at first.
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          kNewFileMode);
    if (fd < 0) {
        return whyNotOpened(name);
    }
    struct stat st;
    OutputStatus status = ::fstat(fd, &st) == 0 ? refusedKind(st) : OutputStatus::CannotOpen;
    if (status == OutputStatus::Done && image != nullptr && isSameFile(st, *image)) {
        status = OutputStatus::SameFileAsImage;
    }
    // A file that holds bytes is never truncated: it is replaced whole. (An
    // empty or new one holds nothing to lose and is written directly;
    // O_NONBLOCK does nothing to a regular file, so it may stay set.)
    if (status == OutputStatus::Done && st.st_size != 0) {
        ::close(fd);
        syncReplacement_ = false;
        return replaceWhole(name, program, false);
    }
    if (status != OutputStatus::Done) {
        ::close(fd);
        return status;
    }
    return take(fd);
}

OutputStatus OutputFile::createAtUserPath(const char* path, const FileIdentity* image,
                                          const char* program) {
    finish();
    failed_ = false;
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size != 0 &&
        (image == nullptr || !isSameFile(st, *image)) &&
        descriptorHoldingForWriting(path, st) < 0) {
        syncReplacement_ = true;
        return replaceWhole(path, program, true);
    }
    int fd = -1;
    const OutputStatus status = openUserPath(path, image, &fd);
    return status == OutputStatus::Done ? take(fd) : status;
}

void OutputFile::unbuffered() {
    if (file_ != nullptr) {
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
}

void OutputFile::write(const uint8_t* data, size_t size) {
    if (failed_ || size == 0) {
        return;
    }
    if (replacing_) {
        failed_ = !writeAll(replacement_.descriptor(), data, size);
        return;
    }
    if (file_ == nullptr) {
        return;
    }
    if (std::fwrite(data, 1, size, file_) != size) {
        failed_ = true;
    }
}

OutputStatus OutputFile::finish() {
    if (replacing_) {
        replacing_ = false;
        if (failed_) {
            replacement_.abort();
            return OutputStatus::WriteFailed;
        }
        return replacement_.commit(syncReplacement_);
    }
    if (file_ == nullptr) {
        return OutputStatus::CannotOpen;
    }
    // The close flushes the last buffered bytes: a full disk may show only here.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && !failed_ ? OutputStatus::Done : OutputStatus::WriteFailed;
}

OutputStatus writeDiskNameFile(const char* name, const uint8_t* data, size_t size,
                               const FileIdentity* image, const char* program) {
    OutputFile file;
    const OutputStatus created = file.createForDiskName(name, image, program);
    if (created != OutputStatus::Done) {
        return created;
    }
    // One write of the whole file: a stream buffer would only split it.
    file.unbuffered();
    file.write(data, size);
    return file.finish();
}

}  // namespace d88tools
