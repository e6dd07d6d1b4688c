#include "readahead.h"

#include <algorithm>
#include <cstring>

namespace d88 {

int64_t ReadAhead::read(sysio::FileHandle file, int64_t position, uint8_t* buffer, int64_t length,
                        bool* failed) {
    if (length <= 0) {
        return 0;
    }
    if (position >= fileEnd_) {
        return 0;
    }
    // A block holds at least half a block from any position in it.
    if (length > kBlockSize / 2) {
        return sysio::readInFullAt(file, position, buffer, length, failed);
    }
    const bool inBlock = start_ >= 0 && position >= start_ && position + length <= start_ + length_;
    if (!inBlock) {
        // Blocks begin at multiples of half a block, so that reads a little
        // before the last one still hit, and an image of up to half a block
        // is read once.
        start_ = position - position % (kBlockSize / 2);
        endsInError_ = false;
        length_ = sysio::readInFullAt(file, start_, block_, kBlockSize, &endsInError_);
        if (length_ < kBlockSize && !endsInError_) {
            fileEnd_ = start_ + length_;
        }
    }
    if (position + length > start_ + length_ && endsInError_) {
        // An error cut the block short; what lies beyond it may still read.
        return sysio::readInFullAt(file, position, buffer, length, failed);
    }
    const int64_t got = std::max<int64_t>(0, std::min(length, start_ + length_ - position));
    std::memcpy(buffer, block_ + (position - start_), static_cast<size_t>(got));
    return got;
}

}  // namespace d88
