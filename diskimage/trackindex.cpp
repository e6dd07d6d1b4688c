#include "trackindex.h"

#include <algorithm>

namespace d88 {

bool TrackIndex::build(ImageSource& source) {
    if (!reach_.resize(starts_.size(), WalkReach{})) {
        return false;
    }
    return walkTracks(source, starts_.data(), starts_.size(), records_, reach_.data(), budget_) &&
           settleLookups(records_, reach_.data(), reach_.size(), budget_) && layOut() &&
           sortLongStretches();
}

// The record after record i of the file-ordered records, where the walks
// reached it: the one at the position right after its data, usually the next
// one in the file.
uint32_t TrackIndex::successor(uint32_t i) const {
    return successorInFileOrder(records_, i);
}

bool TrackIndex::layOut() {
    const uint32_t n = static_cast<uint32_t>(records_.size());
    GrowableArray<uint32_t> heavy(budget_);
    // First the records behind each record, then each record's place.
    GrowableArray<uint32_t> behindThenPlace(budget_);
    if (!heavy.resize(n, kNoRecord) || !behindThenPlace.resize(n, 0)) {
        return false;
    }
    // Each record's heavy predecessor: the one with the most records behind
    // it. Predecessors lie earlier in the file, so one pass in file order sees
    // every record's predecessors whole before the record itself.
    GrowableArray<uint32_t>& behind = behindThenPlace;
    for (uint32_t i = 0; i < n; ++i) {
        ++behind[i];
        const uint32_t u = successor(i);
        if (u != kNoRecord) {
            behind[u] += behind[i];
            if (heavy[u] == kNoRecord || behind[i] > behind[heavy[u]]) {
                heavy[u] = i;
            }
        }
    }
    // A path begins at every record without predecessor and climbs while it
    // is its successor's heavy predecessor.
    GrowableArray<uint32_t>& place = behindThenPlace;
    uint32_t placed = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (heavy[i] != kNoRecord) {
            continue;
        }
        const uint32_t first = placed;
        uint32_t r = i;
        uint32_t u;
        for (;;) {
            place[r] = placed++;
            u = successor(r);
            if (u == kNoRecord || heavy[u] != r) {
                break;
            }
            r = u;
        }
        if (!paths_.push({first, placed, u, kNoRecord})) {
            return false;
        }
    }
    heavy.release();
    paths_.shrinkToFit();
    for (size_t p = 0; p < paths_.size(); ++p) {
        if (paths_[p].parent != kNoRecord) {
            paths_[p].parent = place[paths_[p].parent];
        }
    }
    for (size_t s = 0; s < reach_.size(); ++s) {
        if (reach_[s].first != kNoRecord) {
            reach_[s].first = place[reach_[s].first];
        }
    }
    // Into place, cycle by cycle.
    for (uint32_t i = 0; i < n; ++i) {
        while (place[i] != i) {
            const uint32_t target = place[i];
            std::swap(records_[i], records_[target]);
            std::swap(place[i], place[target]);
        }
    }
    return true;
}

// Sorts the IDs of every path in which some start's lookup searches more
// than a short stretch; the others are searched record by record.
bool TrackIndex::sortLongStretches() {
    GrowableArray<uint8_t> sorted(budget_);
    if (!sorted.resize(paths_.size(), 0)) {
        return false;
    }
    for (size_t s = 0; s < reach_.size(); ++s) {
        uint32_t i = reach_[s].first;
        int64_t left = reach_[s].lookupRecords;
        while (left > kShortStretch && i != kNoRecord) {
            const Path& path = pathOf(i);
            if (std::min<int64_t>(left, path.end - i) > kShortStretch) {
                sorted[static_cast<size_t>(&path - paths_.data())] = 1;
            }
            left -= path.end - i;
            i = path.parent;
        }
    }
    for (size_t p = 0; p < paths_.size(); ++p) {
        Path& path = paths_[p];
        if (sorted[p] == 0) {
            continue;
        }
        path.keys = static_cast<uint32_t>(keys_.size());
        for (uint32_t i = path.begin; i < path.end; ++i) {
            if (!keys_.push((uint64_t{records_[i].id} << 32) | i)) {
                return false;
            }
        }
        std::sort(keys_.data() + path.keys, keys_.data() + keys_.size());
    }
    keys_.shrinkToFit();
    return true;
}

const WalkReach* TrackIndex::reachOf(int64_t position) const {
    const int64_t* end = starts_.data() + starts_.size();
    const int64_t* found = std::lower_bound(starts_.data(), end, position);
    if (found == end || *found != position) {
        return nullptr;
    }
    return &reach_[static_cast<size_t>(found - starts_.data())];
}

const TrackIndex::Path& TrackIndex::pathOf(uint32_t i) const {
    const Path* end = paths_.data() + paths_.size();
    const Path* after = std::upper_bound(paths_.data(), end, i,
                                         [](uint32_t r, const Path& p) { return r < p.begin; });
    return *(after - 1);
}

uint32_t TrackIndex::find(uint32_t first, uint32_t records, uint32_t id) const {
    uint32_t i = first;
    int64_t left = records;
    while (left > 0 && i != kNoRecord) {
        const Path& path = pathOf(i);
        const uint32_t last = static_cast<uint32_t>(std::min<int64_t>(path.end - 1, i + left - 1));
        if (last - i < kShortStretch || path.keys == kNoRecord) {
            for (uint32_t k = i; k <= last; ++k) {
                if (records_[k].id == id) {
                    return k;
                }
            }
        } else {
            const uint64_t* begin = keys_.data() + path.keys;
            const uint64_t* end = begin + (path.end - path.begin);
            const uint64_t* k = std::lower_bound(begin, end, (uint64_t{id} << 32) | i);
            if (k != end && (*k >> 32) == id && static_cast<uint32_t>(*k) <= last) {
                return static_cast<uint32_t>(*k);
            }
        }
        left -= path.end - i;
        i = path.parent;
    }
    return kNoRecord;
}

uint32_t TrackIndex::following(uint32_t i) const {
    const Path& path = pathOf(i);
    return i + 1 < path.end ? i + 1 : path.parent;
}

bool TrackIndex::walkIncludes(uint32_t first, uint32_t records, uint32_t target) const {
    uint32_t i = first;
    int64_t left = records;
    while (left > 0 && i != kNoRecord) {
        const Path& path = pathOf(i);
        const int64_t stretch = std::min<int64_t>(left, path.end - i);
        if (target >= i && target < i + stretch) {
            return true;
        }
        left -= path.end - i;
        i = path.parent;
    }
    return false;
}

bool TrackIndex::orderByPosition() {
    if (byPosition_.size() == records_.size()) {
        return true;
    }
    const uint32_t n = static_cast<uint32_t>(records_.size());
    if (!byPosition_.resize(n, 0)) {
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        byPosition_[i] = i;
    }
    // No two records share a position: walks that reach one merge there.
    std::sort(byPosition_.data(), byPosition_.data() + n, [this](uint32_t a, uint32_t b) {
        return records_[a].position < records_[b].position;
    });
    return true;
}

uint32_t TrackIndex::firstRankFrom(int64_t position) const {
    const uint32_t* begin = byPosition_.data();
    const uint32_t* end = begin + byPosition_.size();
    const uint32_t* found = std::lower_bound(
        begin, end, position, [this](uint32_t r, int64_t at) { return records_[r].position < at; });
    return static_cast<uint32_t>(found - begin);
}

}  // namespace d88
