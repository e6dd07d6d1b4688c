// Replacing a file that the user named with new contents, so that a failure
// never destroys data: the new contents go into a temporary file beside the
// target, which is synced and then renamed over it, so the old file stays
// whole until the new one is. A symbolic link at the target stays as it is
// and the file it leads to is replaced. The temporary file is removed on
// failure, on abort, and when a signal ends the process (temporaryfiles.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "fileidentity.h"
#include "files.h"
#include "outputstatus.h"

namespace d88tools {

// Two phases: begin creates the temporary file and hands it out with its
// path, the caller writes (and may read back) the new contents, then
// commit puts them in place or abort throws them away. There is no writing
// of the target directly: either the whole new file is renamed into place
// or the target is untouched. The target may be any regular file, the image
// being read included (checking that it is not, where it must not be, is the
// caller's part: pathIsFile).
class PendingReplacement {
  public:
    PendingReplacement() = default;
    ~PendingReplacement();  // aborts what was not committed
    PendingReplacement(const PendingReplacement&) = delete;
    PendingReplacement& operator=(const PendingReplacement&) = delete;

    // Creates the temporary file .PROGRAM-PID-N.tmp in the target's
    // directory, empty, open for reading and writing (file()). Done, or:
    // NotWritable for an existing target that the user may not write;
    // NotRegularFile for a target that exists and is no regular file;
    // CannotOpen for a path that cannot be looked up (one through a file, a
    // symbolic link to nothing); NoTemporaryFile when the file cannot be
    // created in the directory (a missing one, one the user may not write)
    // or eight replacements are pending already. Nothing is changed on any
    // of these.
    // With followLinks false (a name from a disk), a symbolic link at the
    // target is no regular file either: it is refused, never followed.
    OutputStatus begin(const char* target, const char* program, bool followLinks = true);

    sysio::FileHandle file() const { return file_; }
    const char* temporaryPath() const { return temporaryPath_; }
    // The file that commit replaces: the target, or where its links lead.
    const char* replacedPath() const { return replacedPath_; }

    // Gives the new file the permission bits of the file it replaces (a new
    // target gets 0666 less the umask) and, where the process may, its owner
    // and group, or its group alone where only that may be given;
    // syncs it to the disk, closes it and renames it over the target. Done,
    // or WriteFailed with the temporary file removed and the target as it was.
    // Without `sync` (the disk tools, which may replace thousands of files
    // in one run) the new file is not synced first: a failed write or a
    // signal still leaves the old file whole, a crash of the system itself
    // may not.
    OutputStatus commit(bool sync = true);
    // Closes and removes the temporary file; the target is as it was.
    void abort();

  private:
    bool active() const { return slot_ >= 0; }
    void removeTemporary();

    sysio::FileHandle file_;
    int slot_ = -1;
    bool replacesExisting_ = false;
    sysio::FileInfo existing_;
    char temporaryPath_[sysio::kPathBytes] = {};
    char replacedPath_[sysio::kPathBytes] = {};
};

struct ReplaceOptions {
    // Names the temporary file: .PROGRAM-PID-N.tmp.
    const char* program = "d88tools";
    // A file that is never written, under any name (the image being read); may be null.
    const FileIdentity* protectedFile = nullptr;
};

// Makes size bytes the whole contents of the path, in one go.
//
// A regular file (or a path where nothing is yet) is replaced through
// PendingReplacement. A file that the process already holds open for
// writing (/dev/stdout, /dev/fd/N redirected into a file), anything that is
// no regular file (a device, a named pipe) and a symbolic link that leads
// nowhere yet are written directly as openUserPath opens them: the first at
// the handle's position, never reopened or truncated. A regular file is
// never written directly: where no temporary file can be made beside it (a
// directory the user may not write), it is NoTemporaryFile and the file is
// as it was, since a direct write that failed part-way would lose the data
// it held. The protected file is refused (SameFileAsImage) before anything
// is touched.
OutputStatus replaceFileContents(const char* path, const uint8_t* data, size_t size,
                                 const ReplaceOptions& options);

}  // namespace d88tools
