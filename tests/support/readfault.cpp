/*
 * Puts its own pread64 ahead of the C library's: ReadFault stores a byte range, reads overlapping
 * it fail with EIO or stop short at its start, and all other reads go to the next pread64 that
 * dlsym finds.
 */
#include "readfault.h"

#include <dlfcn.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int64_t> failFrom{-1};
std::atomic<int64_t> failTo{-1};

using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);

PreadFunction realPread() {
    static const PreadFunction real = reinterpret_cast<PreadFunction>(dlsym(RTLD_NEXT, "pread64"));
    return real;
}

}  // namespace

// The reader is built with 64-bit file offsets, so its pread is pread64.
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    const int64_t from = failFrom.load();
    const int64_t to = failTo.load();
    if (from >= 0 && offset < to && offset + static_cast<int64_t>(count) > from) {
        if (offset >= from) {
            errno = EIO;
            return -1;
        }
        if (offset + static_cast<int64_t>(count) > from) {
            count = static_cast<size_t>(from - offset);
        }
    }
    return realPread()(fd, buffer, count, offset);
}

namespace d88test {

ReadFault::ReadFault(int64_t from, int64_t to) {
    // To is stored before from, which arms the check, so a read that sees the new from also sees
    // the new to.
    failTo.store(to);
    failFrom.store(from);
}

ReadFault::~ReadFault() {
    failFrom.store(-1);
}

}  // namespace d88test
