// Small reads that lie near one another (sector headers, short sector data)
// are served from one block of the file read ahead, instead of costing a
// system call each: walking a track reads one 16-byte header per record.
#pragma once

#include <cstdint>

#include "files.h"

namespace d88 {

class ReadAhead {
  public:
    static constexpr int64_t kBlockSize = 65536;

    void forget() {
        start_ = -1;
        length_ = 0;
        endsInError_ = false;
        fileEnd_ = INT64_MAX;
    }

    // Reads up to length bytes at position from the file, through the
    // block when they fit in one; returns the bytes got, fewer at the end of
    // the file. `failed` is set when a read error cut the bytes short.
    int64_t read(sysio::FileHandle file, int64_t position, uint8_t* buffer, int64_t length,
                 bool* failed);

    // The `length` bytes at `position` where the block holds them all, else
    // null: the walks read most headers from the block, and this way without
    // a copy.
    const uint8_t* held(int64_t position, int64_t length) const {
        return start_ >= 0 && position >= start_ && position + length <= start_ + length_
                   ? block_ + (position - start_)
                   : nullptr;
    }

  private:
    int64_t start_ = -1;  // -1: the block holds nothing
    int64_t length_ = 0;
    bool endsInError_ = false;  // the block is short because a read failed
    // Where a block found the file to end: reads from there on need no
    // system call (walks that run off the file all end there).
    int64_t fileEnd_ = INT64_MAX;
    uint8_t block_[kBlockSize];
};

}  // namespace d88
