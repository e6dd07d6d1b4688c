// The output files of the disk tools. A file named by a disk is created in
// the working directory, and only there: its name may not hold '/', and
// whatever already stands under it that is not a regular file (a symbolic
// link, a named pipe, a device, a socket, a directory) is refused, neither
// followed nor written to nor waited for. The cut-out's output is a path
// that the user gave and follows the rules of userpath.h. Neither may be
// the image being read. Every byte is checked all the way to the close, so
// that a file that could not be written in full is never reported as done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fileidentity.h"
#include "outputstatus.h"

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
    // (may be null) is truncated and taken; anything else is left as it was.
    OutputStatus createForDiskName(const char* name, const FileIdentity* image);
    // Opens a path that the user gave (openUserPath): links are followed,
    // devices and pipes written to, a file already open for writing in the
    // process written at its position; never `image` (may be null).
    OutputStatus createAtUserPath(const char* path, const FileIdentity* image);

    // Writes go straight to the file, for callers that write in large pieces.
    void unbuffered();
    // Nothing is written once a write has failed; the failure sticks.
    void write(const uint8_t* data, size_t size);
    // Closes the file: Done only when it opened and every byte reached it,
    // WriteFailed when one did not, CannotOpen when nothing was opened.
    OutputStatus finish();

    bool isOpen() const { return file_ != nullptr; }

  private:
    OutputStatus take(int fd);

    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// Creates the file named by a disk (as createForDiskName), writes size bytes
// in one write and closes it.
OutputStatus writeDiskNameFile(const char* name, const uint8_t* data, size_t size,
                               const FileIdentity* image);

}  // namespace d88tools
