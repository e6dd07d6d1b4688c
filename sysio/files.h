// Files as the system has them: opening, reading and writing in full, what a
// path or an open file is, and the calls that put a file in place. This is
// the one place that calls the system for files; the header names none of
// its types, so that another system's implementation can stand beside the
// POSIX one (posixfiles.cpp) without a change here or above.
//
// Every call gives its result as a return value; none throws, none prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace sysio {

// The longest path that the layer takes, its terminating zero included.
inline constexpr size_t kPathBytes = 4096;

// An open file. `native` is what the system calls it (a descriptor here, a
// handle elsewhere) and is looked into only by this layer and by tests; -1
// is no file.
struct FileHandle {
    intptr_t native = -1;
    bool isOpen() const { return native != -1; }
};

// What tells two names of one file from two files: here the device and the
// inode, elsewhere what that system has for them (a volume's serial number
// and a file index). Compared only through sameFile.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t object = 0;
};

bool sameFile(const FileIdentity& a, const FileIdentity& b);

enum class FileKind {
    Regular,
    Directory,
    SymbolicLink,
    NamedPipe,
    CharacterDevice,
    BlockDevice,
    Socket,
    Other,
};

struct FileInfo {
    FileKind kind = FileKind::Other;
    int64_t size = 0;  // in bytes, for a regular file
    FileIdentity identity;
    uint32_t permissions = 0;  // the permission bits, set-ID and sticky bits included
    uint32_t owner = 0;        // user and group, as the system numbers them
    uint32_t group = 0;
};

// ---- Opening and closing ----

// For reading, at the start of the file.
FileHandle openToRead(const char* path);

// For writing in place, created (with the new-file permissions) where
// nothing stands yet, never truncated here, never made the process's
// controlling terminal. A symbolic link is followed, and a named pipe waits
// for its reader, as the user who named the path asks.
FileHandle openToWrite(const char* path);
// The same for a name that must not lead elsewhere: a symbolic link is not
// followed (the open fails) and a named pipe without a reader is not waited
// for (the open fails).
FileHandle openToWriteHere(const char* path);

enum class NewFileAccess {
    // As any new file: read and write for all, narrowed by the process's mask.
    Anyone,
    // Read and write for the owner alone, until the permissions are set.
    OwnerOnly,
};
enum class CreateResult { Created, NameTaken, Failed };
// Creates a file that does not exist yet, open for reading and writing.
CreateResult createNew(const char* path, NewFileAccess access, FileHandle* file);

// A second handle on the same open file, at the same position.
FileHandle duplicate(FileHandle file);

// Closes the file and clears the handle; false when the close reported an
// error (a write that reached no disk may show only here).
bool closeFile(FileHandle* file);

// ---- Reading and writing ----
// Each goes on after a partial transfer and after a signal interrupted it.

// Reads at the file's position until `length` bytes are got, the file ends
// or a read fails; returns the bytes got and sets *failed (never clears it)
// when a failure, not the end, cut them short.
int64_t readInFull(FileHandle file, void* buffer, int64_t length, bool* failed);
// The same at `position`, the file's position left as it is.
int64_t readInFullAt(FileHandle file, int64_t position, void* buffer, int64_t length, bool* failed);
// Writes every byte at the file's position; false when one could not be written.
bool writeInFull(FileHandle file, const void* data, size_t size);
// The same at `position`, the file's position left as it is.
bool writeInFullAt(FileHandle file, int64_t position, const void* data, size_t size);

// Moves the file's position to its end (a block device's end included) and
// returns it; -1 for a file that cannot seek (a pipe, a terminal).
int64_t seekToEnd(FileHandle file);
bool seekToStart(FileHandle file);

// A stream of the C library that writes to the file and owns it from then
// on (its fclose closes it); null, with the file still open, when none can
// be had.
std::FILE* streamForWriting(FileHandle file);
// A stream that takes whatever is written to it and keeps none of it (the
// system's null device), to be closed with fclose; null when none can be had.
std::FILE* discardingStream();

// ---- What a file is ----

bool fileInfo(FileHandle file, FileInfo* info);
enum class PathLookup { Found, Missing, Failed };
// What the path names: with followLinks, the file at the end of its
// symbolic links; without, the link itself. Missing when nothing stands
// there (or a link leads nowhere, when followed).
PathLookup pathInfo(const char* path, bool followLinks, FileInfo* info);
// Whether the process may write the file the path names.
bool userMayWrite(const char* path);
// The path with its symbolic links and relative parts resolved, into
// `resolved` (kPathBytes long); false when it cannot be.
bool resolvePath(const char* path, char* resolved);

// The handle of this process that already holds the file open for writing,
// or none. Where the path names a handle itself (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) that one is taken; otherwise the lowest that holds it.
// The handle stays the process's own: not to be closed.
FileHandle handleHoldingForWriting(const char* path, const FileIdentity& file);

// ---- Putting a file in place ----

bool syncFile(FileHandle file);
// Cuts the file to nothing.
bool truncateFile(FileHandle file);
bool renameFile(const char* from, const char* to);
bool removeFile(const char* path);
// Gives the file the owner, group and permission bits of `old` as far as the
// process may: the owner is a courtesy that only a privileged process can
// extend; the group, which decides who else may read and write the file,
// any user can keep who belongs to it, so it is kept alone where the owner
// cannot be. Failing to keep either is no failure (the process's own user
// and group stand instead), while the permission bits must hold; they are
// set last, as changing the owner or group may clear the set-ID bits.
bool takeOverAttributes(FileHandle file, const FileInfo& old);

// ---- The process ----

long processId();
// Fills the buffer with random bytes from the system, without waiting for
// its pool; false when it cannot.
bool randomBytes(void* buffer, size_t size);

}  // namespace sysio
