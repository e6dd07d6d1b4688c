#include "replacement.h"

#include <cstdio>
#include <cstring>

#include "temporaryfiles.h"
#include "userpath.h"

namespace d88tools {

namespace {

constexpr int kTemporaryNameAttempts = 100;

// Creates a new file in the directory of `replaced`, named so that it cannot
// be mistaken for an output; records it for the signal handler.
sysio::FileHandle createTemporaryBeside(const char* replaced, const char* program,
                                        sysio::NewFileAccess access,
                                        char (&temporaryPath)[sysio::kPathBytes], int* slot) {
    const char* slash = std::strrchr(replaced, '/');
    const int directoryLength = slash == nullptr ? 0 : static_cast<int>(slash - replaced + 1);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const int length =
            std::snprintf(temporaryPath, sizeof temporaryPath, "%.*s.%s-%ld-%d.tmp",
                          directoryLength, replaced, program, sysio::processId(), attempt);
        if (length < 0 || length >= static_cast<int>(sizeof temporaryPath)) {
            return {};
        }
        const sysio::SignalsHeldBack held;
        sysio::FileHandle file;
        const sysio::CreateResult created = sysio::createNew(temporaryPath, access, &file);
        if (created == sysio::CreateResult::Created) {
            *slot = sysio::recordTemporaryFile(temporaryPath);
            if (*slot < 0) {
                sysio::removeFile(temporaryPath);
                sysio::closeFile(&file);
                return {};
            }
            return file;
        }
        if (created != sysio::CreateResult::NameTaken) {
            return {};
        }
    }
    return {};
}

OutputStatus writeInPlace(const char* path, const uint8_t* data, size_t size,
                          const FileIdentity* protectedFile) {
    sysio::FileHandle file;
    const OutputStatus opened = openUserPath(path, protectedFile, &file);
    if (opened != OutputStatus::Done) {
        return opened;
    }
    const bool written = sysio::writeInFull(file, data, size);
    return sysio::closeFile(&file) && written ? OutputStatus::Done : OutputStatus::WriteFailed;
}

bool isSymbolicLink(const char* path) {
    sysio::FileInfo info;
    return sysio::pathInfo(path, false, &info) == sysio::PathLookup::Found &&
           info.kind == sysio::FileKind::SymbolicLink;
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
    sysio::FileInfo named;
    const sysio::PathLookup lookup = sysio::pathInfo(target, false, &named);
    if (lookup == sysio::PathLookup::Failed) {
        return OutputStatus::CannotOpen;
    }
    if (lookup == sysio::PathLookup::Found) {
        existing_ = named;
        // A link stays a link: the file it leads to is the one replaced.
        if (followLinks && named.kind == sysio::FileKind::SymbolicLink &&
            (sysio::pathInfo(target, true, &existing_) != sysio::PathLookup::Found ||
             !sysio::resolvePath(target, replacedPath_))) {
            return OutputStatus::CannotOpen;
        }
        if (existing_.kind != sysio::FileKind::Regular) {
            return OutputStatus::NotRegularFile;
        }
        // Renaming needs only the directory's permission; a file that could
        // not have been written directly is not replaced either.
        if (!sysio::userMayWrite(target)) {
            return OutputStatus::NotWritable;
        }
        replacesExisting_ = true;
    }
    // A new target is created as any new file; a replacement is its owner's
    // alone until it takes over the old file's permissions.
    const sysio::NewFileAccess access =
        replacesExisting_ ? sysio::NewFileAccess::OwnerOnly : sysio::NewFileAccess::Anyone;
    file_ = createTemporaryBeside(replacedPath_, program, access, temporaryPath_, &slot_);
    return file_.isOpen() ? OutputStatus::Done : OutputStatus::NoTemporaryFile;
}

OutputStatus PendingReplacement::commit(bool sync) {
    if (!active()) {
        return OutputStatus::WriteFailed;
    }
    bool done = !replacesExisting_ || sysio::takeOverAttributes(file_, existing_);
    // On disk before the rename, so that a crash leaves the old file or the
    // whole new one, never an empty one.
    done = done && (!sync || sysio::syncFile(file_));
    done = sysio::closeFile(&file_) && done;
    if (done) {
        const sysio::SignalsHeldBack held;
        done = sysio::renameFile(temporaryPath_, replacedPath_);
        if (done) {
            sysio::forgetTemporaryFile(slot_);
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
    sysio::closeFile(&file_);
    if (active()) {
        removeTemporary();
    }
}

void PendingReplacement::removeTemporary() {
    const sysio::SignalsHeldBack held;
    sysio::removeFile(temporaryPath_);
    sysio::forgetTemporaryFile(slot_);
    slot_ = -1;
}

OutputStatus replaceFileContents(const char* path, const uint8_t* data, size_t size,
                                 const ReplaceOptions& options) {
    sysio::FileInfo target;
    if (sysio::pathInfo(path, true, &target) == sysio::PathLookup::Found) {
        if (options.protectedFile != nullptr &&
            sysio::sameFile(target.identity, *options.protectedFile)) {
            return OutputStatus::SameFileAsImage;
        }
        if (target.kind != sysio::FileKind::Regular ||
            sysio::handleHoldingForWriting(path, target.identity).isOpen()) {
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
    if (!sysio::writeInFull(replacement.file(), data, size)) {
        replacement.abort();
        return OutputStatus::WriteFailed;
    }
    return replacement.commit();
}

}  // namespace d88tools
