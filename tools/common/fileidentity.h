// The identity of a file: what tells two names of one file from two files
// (sysio/files.h). The disk tools hand in the identity of the image they
// read, so that nothing they write can land on it, under any name.
#pragma once

#include "files.h"

namespace d88tools {

using FileIdentity = sysio::FileIdentity;

// Whether the path, its symbolic links followed, names the file; false when
// it names nothing.
bool pathIsFile(const char* path, const FileIdentity& identity);

}  // namespace d88tools
