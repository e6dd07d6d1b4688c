#include "fileidentity.h"

namespace d88tools {

bool isSameFile(const struct stat& file, const FileIdentity& identity) {
    return file.st_dev == identity.device && file.st_ino == identity.inode;
}

bool pathIsFile(const char* path, const FileIdentity& identity) {
    struct stat named;
    return ::stat(path, &named) == 0 && isSameFile(named, identity);
}

}  // namespace d88tools
