// The lookups of every track of an image, walked once (see trackwalk.h):
// the walk from each track start, how far its lookup and its listing go, and
// the paths in which a lookup finds the first record of an ID. A lookup
// crosses at most log2(starts) + 1 paths and does one binary search in each;
// no image, of any shape, makes a lookup walk records again, but for the
// few (at most 15) between a found record and the position kept before it.
//
// Memory: 8 bytes per run of records of one ID in a path (at most one per
// record that some lookup searches), 8 bytes per 16 such records, 24 bytes
// per track start and 48 per path; and while the sweep goes, a few dozen
// bytes per walk under way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "growablearray.h"
#include "imagesource.h"
#include "trackwalk.h"

namespace d88 {

// Where a lookup found its record: the path and the place in it.
struct PathPlace {
    uint32_t path;
    uint32_t index;
};

class TrackIndex {
  public:
    explicit TrackIndex(MemoryBudget& budget) : starts_(budget), reach_(budget), paths_(budget) {}

    // The track starts to walk from, to be filled before build: distinct
    // positions in ascending order.
    GrowableArray<int64_t>& starts() { return starts_; }
    const GrowableArray<int64_t>& starts() const { return starts_; }
    // Walks from every start and lays the paths down; with `recordBits`,
    // the same sweep walks as far as listings go and marks where every
    // record begins below `bitLimit` (see WalkOutputs). False when memory
    // ran out.
    bool build(ImageSource& source, uint64_t* recordBits = nullptr, int64_t bitLimit = 0);

    // The walk from the track start at `position`; null for no start of the index.
    const WalkReach* reachOf(int64_t position) const;

    // The place of the first record whose ID is `id` among the lookup's
    // records of the walk; false where there is none.
    bool find(const WalkReach& reach, uint32_t id, PathPlace* found) const;
    // The record at a place, read again from the image; false where it
    // cannot be read (a read error sets `failed`).
    bool recordAt(ImageSource& source, PathPlace place, WalkedRecord* record, bool* failed) const;

  private:
    GrowableArray<int64_t> starts_;
    GrowableArray<WalkReach> reach_;
    WalkPaths paths_;
};

}  // namespace d88
