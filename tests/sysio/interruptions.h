// Stands in for read, write, pread and pwrite of one descriptor, so that a
// test sees the layer go on after every kind of partial transfer: while a
// descriptor is named, every other call on it fails with EINTR and the
// others move at most `step` bytes; a read can be made to fail with EIO
// after a number of bytes. Other descriptors go to the system as they are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sysiotest {

struct Interruptions {
    int fd = -1;
    size_t step = 3;
    // A read fails with EIO once this many bytes were read; -1 never.
    int64_t failReadAfter = -1;
    // What happened: the calls interrupted, and those that moved bytes.
    int interrupted = 0;
    int transfers = 0;
    int64_t bytesRead = 0;
};

// Interrupts the descriptor's calls while the object lives.
class InterruptingCalls {
  public:
    explicit InterruptingCalls(int fd, size_t step = 3, int64_t failReadAfter = -1);
    ~InterruptingCalls();
    const Interruptions& seen() const;
};

}  // namespace sysiotest
