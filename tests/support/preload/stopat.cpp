// Preloaded into a program under test (LD_PRELOAD): the program stops itself
// (SIGSTOP) once, at the moment of its temporary file that D88TEST_STOP_AT
// names, so that a test sees what is on disk then and can send it a signal
// there. The temporary file is the first file created with O_EXCL.
//   created  just after the file is created, still empty (the tools hold
//            their signals back there, until the file is recorded)
//   writing  in the middle of the first write into it: half of the bytes are
//            written, and the write returns that count, so the program writes
//            the rest afterwards
//   sync     before the file is synced, written whole
//   rename   before it is renamed over the target (signals held back there)
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

int temporaryFd = -1;
bool stopped = false;

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool stopsAt(const char* moment) {
    const char* wanted = getenv("D88TEST_STOP_AT");
    return !stopped && wanted != nullptr && strcmp(wanted, moment) == 0;
}

void stop() {
    stopped = true;
    raise(SIGSTOP);
}

int openAndMaybeStop(const char* name, const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    static const Open real = next<Open>(name);
    const int fd = real(path, flags, mode);
    if (fd >= 0 && temporaryFd < 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        temporaryFd = fd;
        if (stopsAt("created")) {
            stop();
        }
    }
    return fd;
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// How much of a write into the temporary file to do before stopping: half.
size_t firstPart(int fd, size_t count) {
    return fd == temporaryFd && count >= 2 && stopsAt("writing") ? count / 2 : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAndMaybeStop("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAndMaybeStop("open64", path, flags, mode);
}

extern "C" ssize_t write(int fd, const void* data, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write real = next<Write>("write");
    const size_t part = firstPart(fd, count);
    if (part == 0) {
        return real(fd, data, count);
    }
    const ssize_t written = real(fd, data, part);
    stop();
    return written;
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t count, off64_t offset) {
    using Pwrite = ssize_t (*)(int, const void*, size_t, off64_t);
    static const Pwrite real = next<Pwrite>("pwrite64");
    const size_t part = firstPart(fd, count);
    if (part == 0) {
        return real(fd, data, count, offset);
    }
    const ssize_t written = real(fd, data, part, offset);
    stop();
    return written;
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    return pwrite64(fd, data, count, offset);
}

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = next<Fsync>("fsync");
    if (fd == temporaryFd && stopsAt("sync")) {
        stop();
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = next<Rename>("rename");
    if (temporaryFd >= 0 && stopsAt("rename")) {
        stop();
    }
    return real(from, to);
}
