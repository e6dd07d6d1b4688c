// The output files of the disk tools. A file named by a disk is created in
// the working directory, and only there: its name may not hold '/', and
// whatever already stands under it that is not a regular file (a symbolic
// link, a named pipe, a device, a socket, a directory) is refused, neither
// followed nor written to nor waited for. The cut-out's output is a path
// that the user gave and follows the rules of userpath.h. Neither may be
// the image being read. A regular file that holds bytes already is never
// truncated: the new contents go into a temporary file beside it, which
// replaces it whole at finish, so that a write that fails (or a signal that
// ends the program) leaves the old file as it was; where no temporary file
// can be made there, it is refused. Every byte is checked all the way to the
// close, so that a file that could not be written in full is never reported
// as done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fileidentity.h"
#include "outputstatus.h"
#include "replacement.h"

namespace d88tools {

// A name from a disk may be used as a file name in the current directory only
// when it cannot reach elsewhere: it holds no '/'.
bool nameStaysInCurrentDirectory(const char* name);

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the file named by a disk in the working directory without
    // following a symbolic link and without blocking, and creates it where
    // nothing stands under the name. Only a regular file that is not `image`
    // (may be null) is taken, to be replaced whole; anything else is left as
    // it was. `program` names the temporary file (.PROGRAM-PID-N.tmp).
    OutputStatus createForDiskName(const char* name, const FileIdentity* image,
                                   const char* program);
    // Opens a path that the user gave (openUserPath): links are followed,
    // devices and pipes written to, a file already open for writing in the
    // process written at its position, a regular file replaced whole; never
    // `image` (may be null).
    OutputStatus createAtUserPath(const char* path, const FileIdentity* image, const char* program);

    // Writes go straight to the file, for callers that write in large pieces.
    void unbuffered();
    // Nothing is written once a write has failed; the failure sticks.
    void write(const uint8_t* data, size_t size);
    // Closes the file (and puts a replacement in place): Done only when it
    // opened and every byte reached it, WriteFailed when one did not (a file
    // being replaced is then as it was), CannotOpen when nothing was opened.
    OutputStatus finish();

    bool isOpen() const { return file_ != nullptr || replacing_; }

  private:
    OutputStatus take(sysio::FileHandle file);
    OutputStatus replaceWhole(const char* target, const char* program, bool followLinks);

    std::FILE* file_ = nullptr;
    bool failed_ = false;
    // The temporary file whose contents replace the target at finish,
    // written directly, without file_.
    PendingReplacement replacement_;
    bool replacing_ = false;
    bool syncReplacement_ = true;  // not for names from a disk: see PendingReplacement::commit
};

// Creates the file named by a disk (as createForDiskName), writes size bytes
// in one write and closes it.
OutputStatus writeDiskNameFile(const char* name, const uint8_t* data, size_t size,
                               const FileIdentity* image, const char* program);

}  // namespace d88tools
