/*
 * Answers lookups over all track starts after one sweep of the image. The caller fills starts_ in
 * ascending order, then calls build once. Build stores each start's reach in reach_, in the same
 * order as starts_, and lays down the paths. Lookups then pair reachOf with find, and use recordAt
 * to read the found record again from the image.
 */
#include "trackindex.h"

#include <algorithm>

namespace d88 {

bool TrackIndex::build(ImageSource& source, uint64_t* recordBits, int64_t bitLimit) {
    if (!reach_.resize(starts_.size(), WalkReach{})) {
        return false;
    }
    WalkOutputs outputs;
    outputs.paths = &paths_;
    outputs.listings = recordBits != nullptr;
    outputs.recordBits = recordBits;
    outputs.bitLimit = bitLimit;
    // finish sorts each path's runs by ID, then start, which the binary search in find relies on.
    return walkTracks(source, starts_.data(), starts_.size(), reach_.data(), outputs,
                      paths_.budget()) &&
           paths_.finish();
}

const WalkReach* TrackIndex::reachOf(int64_t position) const {
    const int64_t* end = starts_.data() + starts_.size();
    const int64_t* found = std::lower_bound(starts_.data(), end, position);
    // A position that lies between two starts has no entry and gets null.
    if (found == end || *found != position) {
        return nullptr;
    }
    return &reach_[static_cast<size_t>(found - starts_.data())];
}

bool TrackIndex::find(const WalkReach& reach, uint32_t id, PathPlace* found) const {
    uint32_t path = reach.path;
    uint32_t index = reach.index;
    int64_t left = reach.lookupRecords;
    while (left > 0 && path != kNoRecord) {
        const WalkPath& p = paths_[path];
        // Only the lookup's records count. For example, with left 5, length 10 and index 7,
        // stretch is 3, so only runs beginning at places 7 to 9 qualify.
        const int64_t stretch = std::min<int64_t>(left, int64_t{p.length} - index);
        // A walk enters a path where a run begins: the first run of the ID
        // from there on holds the first record of it.
        const RecordRun wanted{id, index};
        const RecordRun* begin = p.runs;
        const RecordRun* end = begin + p.runCount;
        const RecordRun* run =
            std::lower_bound(begin, end, wanted, [](const RecordRun& a, const RecordRun& b) {
                return a.id != b.id ? a.id < b.id : a.start < b.start;
            });
        if (run != end && run->id == id && int64_t{run->start} < int64_t{index} + stretch) {
            *found = {path, run->start};
            return true;
        }
        // Once left drops to zero or below, the lookup's records are used up, so the parent is
        // never searched.
        left -= int64_t{p.length} - index;
        index = p.parentIndex;
        path = p.parent;
    }
    return false;
}

bool TrackIndex::recordAt(ImageSource& source, PathPlace place, WalkedRecord* record,
                          bool* failed) const {
    const WalkPath& p = paths_[place.path];
    // With checkpoints every 16 records, index 37 starts at checkpoint 2 (record 32) and reads
    // records 32 through 37.
    int64_t position = p.checkpoints[place.index / kCheckpointEvery];
    for (uint32_t k = place.index - place.index % kCheckpointEvery;; ++k) {
        if (!readRecord(source, position, record, failed)) {
            return false;
        }
        if (k == place.index) {
            return true;
        }
        position = nextRecordPosition(*record);
    }
}

}  // namespace d88
