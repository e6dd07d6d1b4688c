#include "outputfile.h"

#include <cstring>

#include "userpath.h"

namespace d88tools {

namespace {

// What stands under a name that is no regular file; Done for a regular file.
OutputStatus refusedKind(sysio::FileKind kind) {
    switch (kind) {
        case sysio::FileKind::Regular:
            return OutputStatus::Done;
        case sysio::FileKind::SymbolicLink:
            return OutputStatus::SymbolicLink;
        case sysio::FileKind::NamedPipe:
            return OutputStatus::NamedPipe;
        case sysio::FileKind::Socket:
            return OutputStatus::Socket;
        case sysio::FileKind::Directory:
            return OutputStatus::Directory;
        case sysio::FileKind::CharacterDevice:
        case sysio::FileKind::BlockDevice:
        case sysio::FileKind::Other:
            break;
    }
    return OutputStatus::Device;
}

// Why a name could not be opened: a link (ELOOP), a pipe without a reader
// or a socket (ENXIO), a directory (EISDIR) say so by what stands there.
OutputStatus whyNotOpened(const char* name) {
    sysio::FileInfo info;
    if (sysio::pathInfo(name, false, &info) != sysio::PathLookup::Found) {
        return OutputStatus::CannotOpen;
    }
    const OutputStatus kind = refusedKind(info.kind);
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

OutputStatus OutputFile::take(sysio::FileHandle file) {
    file_ = sysio::streamForWriting(file);
    if (file_ == nullptr) {
        sysio::closeFile(&file);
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
    sysio::FileHandle file = sysio::openToWriteHere(name);
    if (!file.isOpen()) {
        return whyNotOpened(name);
    }
    sysio::FileInfo info;
    OutputStatus status =
        sysio::fileInfo(file, &info) ? refusedKind(info.kind) : OutputStatus::CannotOpen;
    if (status == OutputStatus::Done && image != nullptr &&
        sysio::sameFile(info.identity, *image)) {
        status = OutputStatus::SameFileAsImage;
    }
    // A file that holds bytes is never truncated: it is replaced whole. (An
    // empty or new one holds nothing to lose and is written directly.)
    if (status == OutputStatus::Done && info.size != 0) {
        sysio::closeFile(&file);
        syncReplacement_ = false;
        return replaceWhole(name, program, false);
    }
    if (status != OutputStatus::Done) {
        sysio::closeFile(&file);
        return status;
    }
    return take(file);
}

OutputStatus OutputFile::createAtUserPath(const char* path, const FileIdentity* image,
                                          const char* program) {
    finish();
    failed_ = false;
    sysio::FileInfo info;
    if (sysio::pathInfo(path, true, &info) == sysio::PathLookup::Found &&
        info.kind == sysio::FileKind::Regular && info.size != 0 &&
        (image == nullptr || !sysio::sameFile(info.identity, *image)) &&
        !sysio::handleHoldingForWriting(path, info.identity).isOpen()) {
        syncReplacement_ = true;
        return replaceWhole(path, program, true);
    }
    sysio::FileHandle file;
    const OutputStatus status = openUserPath(path, image, &file);
    return status == OutputStatus::Done ? take(file) : status;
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
        failed_ = !sysio::writeInFull(replacement_.file(), data, size);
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
