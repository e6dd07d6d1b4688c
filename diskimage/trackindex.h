// The records of every track of an image, walked once (see trackwalk.h) and
// laid out for lookups. Each record leads to the one that starts right after
// its data, so the records form a forest in which every walk is the start of
// a path towards a root. The forest is cut into heavy paths (each record
// continues the path of its predecessor with the most records behind it),
// each stored in walk order. The walk from any start crosses at most
// log2(records) + 1 paths; in each, a lookup looks at a few records or does
// one binary search in the path's IDs, sorted beside it where some walk
// searches a long stretch of it. No image, of any shape, makes a lookup walk
// records again.
//
// Memory: 16 bytes per record reached, 8 more where IDs are sorted, 24 at
// most while the index is built, 24 per track start and 16 per path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "growablearray.h"
#include "imagesource.h"
#include "trackwalk.h"

namespace d88 {

class TrackIndex {
  public:
    explicit TrackIndex(MemoryBudget& budget)
        : budget_(budget),
          starts_(budget),
          reach_(budget),
          records_(budget),
          keys_(budget),
          paths_(budget),
          byPosition_(budget) {}

    // The track starts to walk from, to be filled before build: distinct
    // positions in ascending order.
    GrowableArray<int64_t>& starts() { return starts_; }
    // Walks from every start and lays the records out. False when memory ran out.
    bool build(ImageSource& source);

    // The walk from the track start at `position`; null for no start of the index.
    const WalkReach* reachOf(int64_t position) const;

    // The first record whose ID is `id` among the first `records` records of
    // the walk that begins with record `first`, or kNoRecord.
    uint32_t find(uint32_t first, uint32_t records, uint32_t id) const;

    const WalkedRecord& record(uint32_t i) const { return records_[i]; }
    // The record after `i` in its walk, or kNoRecord.
    uint32_t following(uint32_t i) const;
    // Whether record `target` is among the first `records` records of the
    // walk that begins with record `first`.
    bool walkIncludes(uint32_t first, uint32_t records, uint32_t target) const;

    // The records by position, for the questions about where the image's
    // structure lies: made on the first call (4 bytes a record), false when
    // memory ran out. Then recordCount() ranks, rank 0 the first in the file.
    bool orderByPosition();
    uint32_t recordCount() const { return static_cast<uint32_t>(records_.size()); }
    uint32_t recordAtRank(uint32_t rank) const { return byPosition_[rank]; }
    // The rank of the first record at or after `position`; recordCount() for none.
    uint32_t firstRankFrom(int64_t position) const;

  private:
    // Records [begin, end) of the layout, in walk order; the walk goes on at
    // record `parent` (kNoRecord: it ends).
    struct Path {
        uint32_t begin;
        uint32_t end;
        uint32_t parent;
        uint32_t keys;  // where its sorted IDs begin in keys_, or kNoRecord
    };

    // Stretches of up to this many records are searched record by record.
    static constexpr uint32_t kShortStretch = 64;

    uint32_t successor(uint32_t i) const;
    bool layOut();
    bool sortLongStretches();
    const Path& pathOf(uint32_t i) const;

    MemoryBudget& budget_;
    GrowableArray<int64_t> starts_;
    GrowableArray<WalkReach> reach_;
    GrowableArray<WalkedRecord> records_;  // in file order, then laid out path by path
    GrowableArray<uint64_t> keys_;         // per sorted path: id << 32 | record, sorted
    GrowableArray<Path> paths_;
    GrowableArray<uint32_t> byPosition_;  // record numbers, by position; empty until asked for
};

}  // namespace d88
