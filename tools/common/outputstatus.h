// How an attempt to write an output file ended. Every writer of the tools
// reports through these values; the tools turn them into their messages.
#pragma once

namespace d88tools {

enum class OutputStatus {
    Done,
    // A name from a disk that holds '/' and so would reach another directory.
    NameHasSlash,
    // A name from a disk under which something other than a regular file
    // stands: it is neither followed nor opened for writing.
    SymbolicLink,
    NamedPipe,
    Device,
    Socket,
    Directory,
    // The target is the image being read, under whatever name.
    SameFileAsImage,
    // An existing file that the user may not write is not replaced.
    NotWritable,
    // A replacement asked for something that is not a regular file.
    NotRegularFile,
    // No temporary file could be created beside the target.
    NoTemporaryFile,
    // The file could not be created or opened for writing.
    CannotOpen,
    // A write, the sync, the close or the rename failed.
    WriteFailed,
};

}  // namespace d88tools
