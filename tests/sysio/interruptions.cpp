// The test program's own read, write, pread and pwrite (pread64 and
// pwrite64 with 64-bit offsets), which the layer, linked into it, calls in
// place of the C library's; they pass everything on to it except the calls
// on the descriptor that a test names.
#include "interruptions.h"

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sysiotest {

namespace {

Interruptions current;
int calls = 0;

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Whether the call is to fail with EINTR; else how many bytes it may move.
bool interrupt(int fd, size_t* count) {
    if (fd != current.fd || *count == 0) {
        return false;
    }
    if (calls++ % 2 == 0) {
        ++current.interrupted;
        errno = EINTR;
        return true;
    }
    *count = std::min(*count, current.step);
    ++current.transfers;
    return false;
}

bool readFails(int fd) {
    if (fd != current.fd || current.failReadAfter < 0 ||
        current.bytesRead < current.failReadAfter) {
        return false;
    }
    errno = EIO;
    return true;
}

ssize_t countRead(int fd, ssize_t got) {
    if (fd == current.fd && got > 0) {
        current.bytesRead += got;
    }
    return got;
}

}  // namespace

InterruptingCalls::InterruptingCalls(int fd, size_t step, int64_t failReadAfter) {
    current = Interruptions{};
    current.fd = fd;
    current.step = step;
    current.failReadAfter = failReadAfter;
    calls = 0;
}

InterruptingCalls::~InterruptingCalls() {
    current.fd = -1;
}

const Interruptions& InterruptingCalls::seen() const {
    return current;
}

}  // namespace sysiotest

using sysiotest::countRead;
using sysiotest::interrupt;
using sysiotest::readFails;

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read next = sysiotest::real<Read>("read");
    if (readFails(fd) || interrupt(fd, &count)) {
        return -1;
    }
    return countRead(fd, next(fd, buffer, count));
}

extern "C" ssize_t write(int fd, const void* data, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write next = sysiotest::real<Write>("write");
    if (interrupt(fd, &count)) {
        return -1;
    }
    return next(fd, data, count);
}

// With 64-bit offsets (as the layer is built), the headers name these
// pread64 and pwrite64.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const Pread next = sysiotest::real<Pread>("pread64");
    if (readFails(fd) || interrupt(fd, &count)) {
        return -1;
    }
    return countRead(fd, next(fd, buffer, count, offset));
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
    static const Pwrite next = sysiotest::real<Pwrite>("pwrite64");
    if (interrupt(fd, &count)) {
        return -1;
    }
    return next(fd, data, count, offset);
}
