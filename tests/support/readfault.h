// Read errors on demand, for the tests of what the reader and the tools do
// when a file or device fails part-way (a bad medium, a network file system).
// Linking this into a test program puts its own pread64 in front of the C
// library's; it passes every read through until a ReadFault is armed.
#pragma once

#include <cstdint>

namespace d88test {

// While it lives, reads of any file that touch bytes [from, to) fail with
// EIO; a read that begins before `from` gets the bytes up to it.
class ReadFault {
  public:
    ReadFault(int64_t from, int64_t to);
    ~ReadFault();
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;
};

}  // namespace d88test
