// Paths that the user gave on the command line (the cut-out's output file,
// decomp's output): the user's choice, so symbolic links are followed and
// devices and pipes are written to; but never the image being read.
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "fileidentity.h"
#include "outputstatus.h"

namespace d88tools {

// Opens the path for writing its whole new contents in place, and gives the
// descriptor in *fd (close-on-exec), to be closed by the caller.
//
// A file that one of the process's descriptors already holds open for
// writing (what /dev/stdout and /dev/fd/N name when the output is redirected
// into a file) is written through a duplicate of that descriptor, at its
// current position and without truncation, so that `>>` appends and lines
// written before stay. Anything else is opened, created where missing, and a
// regular file is truncated, but only after the opened file was found not to
// be `image` (may be null): SameFileAsImage then, with nothing changed.
OutputStatus openUserPath(const char* path, const FileIdentity* image, int* fd);

// The descriptor of the process that holds the file open for writing, or -1.
// Where the path names a descriptor itself (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) that one is taken; otherwise the lowest that holds it.
int descriptorHoldingForWriting(const char* path, const struct stat& file);

// Writes all the bytes, going on after partial writes and interruptions.
bool writeAll(int fd, const void* data, size_t size);

}  // namespace d88tools
