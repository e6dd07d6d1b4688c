/*
 * Tells whether a path, with its links followed, names a given file; any lookup that is not Found
 * answers false.
 */
#include "fileidentity.h"

namespace d88tools {

bool pathIsFile(const char* path, const FileIdentity& identity) {
    sysio::FileInfo named;
    return sysio::pathInfo(path, true, &named) == sysio::PathLookup::Found &&
           sysio::sameFile(named.identity, identity);
}

}  // namespace d88tools
