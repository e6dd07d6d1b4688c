#include "readahead.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace d88 {

int64_t readFully(int fd, int64_t position, uint8_t* buffer, int64_t length, bool* failed) {
    int64_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, buffer + got, static_cast<size_t>(length - got),
                                  static_cast<off_t>(position + got));
        if (n > 0) {
            got += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *failed = true;
            break;
        }
    }
    return got;
}

int64_t ReadAhead::read(int fd, int64_t position, uint8_t* buffer, int64_t length, bool* failed) {
    if (length <= 0) {
        return 0;
    }
    if (position >= fileEnd_) {
        return 0;
    }
    // A block holds at least half a block from any position in it.
    if (length > kBlockSize / 2) {
        return readFully(fd, position, buffer, length, failed);
    }
    const bool inBlock = start_ >= 0 && position >= start_ && position + length <= start_ + length_;
    if (!inBlock) {
        // Blocks begin at multiples of half a block, so that reads a little
        // before the last one still hit, and an image of up to half a block
        // is read once.
        start_ = position - position % (kBlockSize / 2);
        endsInError_ = false;
        length_ = readFully(fd, start_, block_, kBlockSize, &endsInError_);
        if (length_ < kBlockSize && !endsInError_) {
            fileEnd_ = start_ + length_;
        }
    }
    if (position + length > start_ + length_ && endsInError_) {
        // An error cut the block short; what lies beyond it may still read.
        return readFully(fd, position, buffer, length, failed);
    }
    const int64_t got = std::max<int64_t>(0, std::min(length, start_ + length_ - position));
    std::memcpy(buffer, block_ + (position - start_), static_cast<size_t>(got));
    return got;
}

}  // namespace d88
