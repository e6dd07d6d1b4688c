// Paths that the user gave on the command line (the cut-out's output file,
// decomp's output): the user's choice, so symbolic links are followed and
// devices and pipes are written to; but never the image being read.
#pragma once

#include "fileidentity.h"
#include "files.h"
#include "outputstatus.h"

namespace d88tools {

// Opens the path for writing its whole new contents in place, and gives the
// file in *file, to be closed by the caller.
//
// A file that one of the process's handles already holds open for writing
// (what /dev/stdout and /dev/fd/N name when the output is redirected into a
// file) is written through a duplicate of that handle, at its current
// position and without truncation, so that `>>` appends and lines written
// before stay. Anything else is opened, created where missing, and a regular
// file is truncated, but only after the opened file was found not to be
// `image` (may be null): SameFileAsImage then, with nothing changed.
OutputStatus openUserPath(const char* path, const FileIdentity* image, sysio::FileHandle* file);

}  // namespace d88tools
