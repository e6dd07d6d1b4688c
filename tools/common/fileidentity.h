// The device and inode of a file: what tells two names of one file from two
// files. The disk tools hand in the identity of the image they read, so that
// nothing they write can land on it, under any name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace d88tools {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

bool isSameFile(const struct stat& file, const FileIdentity& identity);

// Whether the path, its symbolic links followed, names the file; false when
// it names nothing.
bool pathIsFile(const char* path, const FileIdentity& identity);

}  // namespace d88tools
