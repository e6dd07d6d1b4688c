#include "trackwalk.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>

#include "d88format.h"
#include "files.h"

namespace d88 {

namespace {

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

// Chosen afresh by every process, so that no image can be made to crowd the
// group table's probes.
uint64_t processSeed() {
    static const uint64_t seed = [] {
        uint64_t s = 0;
        if (!sysio::randomBytes(&s, sizeof s)) {
            s = mix(reinterpret_cast<uintptr_t>(&s) ^ static_cast<uint64_t>(std::time(nullptr)));
        }
        return s;
    }();
    return seed;
}

// The live groups by walk and anchor (see Group), in open addressing with
// linear probing, kept at most three quarters full.
class GroupTable {
  public:
    explicit GroupTable(MemoryBudget& budget) : slots_(budget), spare_(budget) {}

    uint32_t find(uint32_t walk, int64_t anchor) const {
        if (live_ == 0) {
            return kNoRecord;
        }
        for (size_t i = home(walk, anchor);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.group == kNoRecord) {
                return kNoRecord;
            }
            if (slot.walk == walk && slot.anchor == anchor) {
                return slot.group;
            }
        }
    }

    bool insert(uint32_t walk, int64_t anchor, uint32_t group) {
        if (4 * (live_ + 1) > 3 * slots_.size() && !grow()) {
            return false;
        }
        place({anchor, walk, group});
        ++live_;
        return true;
    }

    void erase(uint32_t walk, int64_t anchor) {
        size_t i = home(walk, anchor);
        while (slots_[i].walk != walk || slots_[i].anchor != anchor ||
               slots_[i].group == kNoRecord) {
            i = (i + 1) & mask_;
        }
        // Entries after the hole move back into it unless their home lies
        // (cyclically) after the hole, so that no probe stops too early.
        for (size_t j = (i + 1) & mask_; slots_[j].group != kNoRecord; j = (j + 1) & mask_) {
            const size_t k = home(slots_[j].walk, slots_[j].anchor);
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!stays) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].group = kNoRecord;
        --live_;
    }

  private:
    struct Slot {
        int64_t anchor;
        uint32_t walk;
        uint32_t group;  // kNoRecord: empty
    };

    size_t home(uint32_t walk, int64_t anchor) const {
        return static_cast<size_t>(mix(mix(seed_ ^ static_cast<uint64_t>(anchor)) ^ walk)) & mask_;
    }

    void place(const Slot& slot) {
        size_t i = home(slot.walk, slot.anchor);
        while (slots_[i].group != kNoRecord) {
            i = (i + 1) & mask_;
        }
        slots_[i] = slot;
    }

    bool grow() {
        const size_t capacity = slots_.size() < 16 ? 16 : 2 * slots_.size();
        if (!spare_.resize(0, Slot{}) || !spare_.resize(slots_.size(), Slot{})) {
            return false;
        }
        for (size_t i = 0; i < slots_.size(); ++i) {
            spare_[i] = slots_[i];
        }
        if (!slots_.resize(0, Slot{}) || !slots_.resize(capacity, Slot{0, 0, kNoRecord})) {
            return false;
        }
        mask_ = capacity - 1;
        if (seed_ == 0) {
            seed_ = processSeed() | 1;
        }
        for (size_t i = 0; i < spare_.size(); ++i) {
            if (spare_[i].group != kNoRecord) {
                place(spare_[i]);
            }
        }
        spare_.release();
        return true;
    }

    GrowableArray<Slot> slots_;
    GrowableArray<Slot> spare_;
    size_t mask_ = 0;
    size_t live_ = 0;
    uint64_t seed_ = 0;
};

}  // namespace

bool readRecord(ImageSource& source, int64_t position, WalkedRecord* record, bool* failed) {
    // Most headers are in the read-ahead block already: read in place.
    uint8_t copy[sizeof(SectorHeader)];
    const uint8_t* header = source.held(position, sizeof copy);
    if (header == nullptr) {
        if (source.read(position, copy, sizeof copy, failed) != int64_t{sizeof copy}) {
            return false;
        }
        header = copy;
    }
    *record = {position,
               sectorKey(header[offsetof(SectorHeader, c)], header[offsetof(SectorHeader, h)],
                         header[offsetof(SectorHeader, r)], header[offsetof(SectorHeader, n)]),
               le16(header + offsetof(SectorHeader, sectorCount)),
               le16(header + offsetof(SectorHeader, dataSize))};
    return true;
}

namespace {

// A walk: the starts that have reached the same record, in groups. Its step
// counts its records from 0 in a frame of its own.
struct Walk {
    int64_t step;
    uint32_t start;      // the start it began at, until it takes its first record
    uint32_t groups[2];  // the first of its groups whose lookups ended [0], still go [1]
    uint32_t groupCount;
    uint32_t openCount;  // groups whose lookups still go
    uint32_t members;    // the starts in all its groups
    uint32_t path;       // where its records go while a lookup goes, or kNoRecord
    // Its groups by their anchor's lowest six bits: most records stop no
    // group, and the bit tells so without a look into the table.
    uint64_t anchorBits;
    uint16_t anchorCounts[64];
};

unsigned bucketOf(int64_t anchor) {
    return static_cast<unsigned>(static_cast<uint64_t>(anchor) & 63);
}

// The starts of a walk that stand at the same depth and whose lookups all
// still go (open) or all ended: at step t the depth of its records is
// t - anchor + 1, so it stops at a record of sector count c at step t when
// anchor == t + 1 - c.
struct Group {
    int64_t anchor;
    uint32_t walk;
    uint32_t previous;
    uint32_t next;
    uint32_t firstMember;
    uint32_t lastMember;
    uint32_t members;
    bool open;
};

// The key of a group in the table: its anchor and whether its lookups go.
int64_t keyOf(int64_t anchor, bool open) {
    return anchor * 2 + (open ? 1 : 0);
}

struct Arrival {
    int64_t position;
    uint32_t walk;
};

// The walks under way by the position of their next record, the nearest
// first: a binary heap whose top can be replaced in place, since the walk
// that took a record alone (the usual case) goes on from it.
class ArrivalHeap {
  public:
    explicit ArrivalHeap(MemoryBudget& budget) : items_(budget) {}

    bool empty() const { return items_.empty(); }
    const Arrival& top() const { return items_[0]; }
    // Whether another walk than the top's is at the top's position.
    bool topIsShared() const {
        const size_t n = items_.size();
        return (n > 1 && items_[1].position == items_[0].position) ||
               (n > 2 && items_[2].position == items_[0].position);
    }

    bool push(const Arrival& arrival) {
        if (!items_.push(arrival)) {
            return false;
        }
        size_t i = items_.size() - 1;
        while (i > 0 && items_[(i - 1) / 2].position > arrival.position) {
            items_[i] = items_[(i - 1) / 2];
            i = (i - 1) / 2;
        }
        items_[i] = arrival;
        return true;
    }
    void replaceTop(const Arrival& arrival) { siftDown(arrival); }
    void popTop() {
        const Arrival last = items_.back();
        items_.pop();
        if (!items_.empty()) {
            siftDown(last);
        }
    }

  private:
    void siftDown(const Arrival& arrival) {
        const size_t n = items_.size();
        size_t i = 0;
        for (;;) {
            size_t child = 2 * i + 1;
            if (child >= n) {
                break;
            }
            if (child + 1 < n && items_[child + 1].position < items_[child].position) {
                ++child;
            }
            if (items_[child].position >= arrival.position) {
                break;
            }
            items_[i] = items_[child];
            i = child;
        }
        items_[i] = arrival;
    }

    GrowableArray<Arrival> items_;
};

// Walks and groups live only from their start's record to their end, in
// pools whose free entries are used again: on a real disk one walk at a time.
class Sweep {
  public:
    Sweep(ImageSource& source, WalkReach* reach, const WalkOutputs& outputs, MemoryBudget& budget)
        : source_(source),
          reach_(reach),
          outputs_(outputs),
          walks_(budget),
          freeWalks_(budget),
          groups_(budget),
          freeGroups_(budget),
          memberNext_(budget),
          heap_(budget),
          arriving_(budget),
          beginning_(budget),
          ending_(budget),
          table_(budget) {}

    bool run(const int64_t* starts, size_t count);

  private:
    bool activate(uint32_t start);
    bool take(const WalkedRecord& record, Arrival* next);
    void followListing(uint32_t walk, int64_t position);
    // Sets the bit of a record's position, where the bits are asked for.
    void mark(int64_t position) {
        if (outputs_.recordBits != nullptr && position < outputs_.bitLimit) {
            const uint64_t bit = static_cast<uint64_t>(position);
            outputs_.recordBits[bit / 64] |= uint64_t{1} << (bit % 64);
        }
    }
    bool merge(uint32_t into, uint32_t from);
    bool link(uint32_t group, uint32_t walk);
    void drop(uint32_t group);
    bool rejoin(const Group& moved, uint32_t walk, int64_t anchor, bool open);
    bool closeLookups(uint32_t walk);
    void stopAt(uint32_t walk, int64_t anchor, uint32_t count);
    void settle(uint32_t group, int64_t records, bool failed);
    void end(uint32_t walk, bool failed);
    void endPath(uint32_t walk);
    void watch(uint32_t walk);

    ImageSource& source_;
    WalkReach* reach_;
    const WalkOutputs& outputs_;
    GrowableArray<Walk> walks_;
    GrowableArray<uint32_t> freeWalks_;
    GrowableArray<Group> groups_;
    GrowableArray<uint32_t> freeGroups_;
    GrowableArray<uint32_t> memberNext_;  // per start
    ArrivalHeap heap_;
    GrowableArray<uint32_t> arriving_;
    GrowableArray<uint32_t> beginning_;  // starts whose first record is being taken
    GrowableArray<uint32_t> ending_;     // paths of walks merged into another at this record
    GroupTable table_;
};

template <class T>
bool allocate(GrowableArray<T>& pool, GrowableArray<uint32_t>& free, uint32_t* id) {
    if (!free.empty()) {
        *id = free.back();
        free.pop();
        return true;
    }
    *id = static_cast<uint32_t>(pool.size());
    return pool.push(T{});
}

bool Sweep::activate(uint32_t start) {
    uint32_t walk = 0;
    uint32_t group = 0;
    if (!allocate(walks_, freeWalks_, &walk) || !allocate(groups_, freeGroups_, &group) ||
        !arriving_.push(walk)) {
        return false;
    }
    walks_[walk] = {0, start, {kNoRecord, kNoRecord}, 0, 0, 0, kNoRecord, 0, {}};
    // Its first record stands at depth 1, and its lookup goes.
    groups_[group] = {0, walk, kNoRecord, kNoRecord, start, start, 1, true};
    return link(group, walk);
}

bool Sweep::link(uint32_t group, uint32_t walk) {
    Group& g = groups_[group];
    Walk& w = walks_[walk];
    g.walk = walk;
    g.previous = kNoRecord;
    g.next = w.groups[g.open];
    if (g.next != kNoRecord) {
        groups_[g.next].previous = group;
    }
    w.groups[g.open] = group;
    ++w.groupCount;
    w.openCount += g.open ? 1 : 0;
    w.members += g.members;
    const unsigned bucket = bucketOf(g.anchor);
    ++w.anchorCounts[bucket];
    w.anchorBits |= uint64_t{1} << bucket;
    return table_.insert(walk, keyOf(g.anchor, g.open), group);
}

void Sweep::drop(uint32_t group) {
    const Group& g = groups_[group];
    Walk& w = walks_[g.walk];
    if (g.previous != kNoRecord) {
        groups_[g.previous].next = g.next;
    } else {
        w.groups[g.open] = g.next;
    }
    if (g.next != kNoRecord) {
        groups_[g.next].previous = g.previous;
    }
    --w.groupCount;
    w.openCount -= g.open ? 1 : 0;
    w.members -= g.members;
    const unsigned bucket = bucketOf(g.anchor);
    if (--w.anchorCounts[bucket] == 0) {
        w.anchorBits &= ~(uint64_t{1} << bucket);
    }
    table_.erase(g.walk, keyOf(g.anchor, g.open));
    // Never fails: the free list had room for every group once.
    freeGroups_.push(group);
}

// A group that was dropped from its walk joins `walk` at `anchor`: into the
// group that stands there already, or as a group of its own.
bool Sweep::rejoin(const Group& moved, uint32_t walk, int64_t anchor, bool open) {
    const uint32_t same = table_.find(walk, keyOf(anchor, open));
    if (same != kNoRecord) {
        memberNext_[groups_[same].lastMember] = moved.firstMember;
        groups_[same].lastMember = moved.lastMember;
        groups_[same].members += moved.members;
        walks_[walk].members += moved.members;
        return true;
    }
    uint32_t kept = 0;
    if (!allocate(groups_, freeGroups_, &kept)) {
        return false;
    }
    groups_[kept] = moved;
    groups_[kept].anchor = anchor;
    groups_[kept].open = open;
    return link(kept, walk);
}

// The walk of the group ends after `records` records; where the lookups of
// its starts still went, they end there too.
void Sweep::settle(uint32_t group, int64_t records, bool failed) {
    if (!groups_[group].open) {
        return;
    }
    for (uint32_t s = groups_[group].firstMember; s != kNoRecord; s = memberNext_[s]) {
        reach_[s].lookupRecords = static_cast<uint32_t>(records);
        reach_[s].lookupFailed = failed;
    }
}

void Sweep::endPath(uint32_t walk) {
    Walk& w = walks_[walk];
    if (w.path != kNoRecord) {
        outputs_.paths->end(w.path, kNoRecord, 0);
        w.path = kNoRecord;
    }
}

void Sweep::end(uint32_t walk, bool failed) {
    const int64_t step = walks_[walk].step;
    for (const int open : {0, 1}) {
        while (walks_[walk].groups[open] != kNoRecord) {
            const uint32_t g = walks_[walk].groups[open];
            settle(g, step - groups_[g].anchor, failed);
            drop(g);
        }
    }
    endPath(walk);
    freeWalks_.push(walk);
}

// The walk `from` has reached the record that `into` is at: its groups join
// `into`, their anchors moved into its frame; groups that come to stand at
// the same depth, with lookups alike, become one.
bool Sweep::merge(uint32_t into, uint32_t from) {
    const int64_t shift = walks_[into].step - walks_[from].step;
    for (const int open : {0, 1}) {
        while (walks_[from].groups[open] != kNoRecord) {
            const uint32_t g = walks_[from].groups[open];
            const Group moved = groups_[g];
            drop(g);
            if (!rejoin(moved, into, moved.anchor + shift, moved.open)) {
                return false;
            }
        }
    }
    freeWalks_.push(from);
    return true;
}

// A record of sector count 0: the lookups of the walk that still go end
// before it, and their starts go on only as listings, where the sweep
// follows those.
bool Sweep::closeLookups(uint32_t walk) {
    const int64_t step = walks_[walk].step;
    while (walks_[walk].groups[1] != kNoRecord) {
        const uint32_t g = walks_[walk].groups[1];
        const Group moved = groups_[g];
        for (uint32_t s = moved.firstMember; s != kNoRecord; s = memberNext_[s]) {
            reach_[s].lookupRecords = static_cast<uint32_t>(step - moved.anchor);
            reach_[s].lookupFailed = false;
        }
        drop(g);
        if (outputs_.listings && !rejoin(moved, walk, moved.anchor, false)) {
            return false;
        }
    }
    return true;
}

// The groups at `anchor` stop after this record, its count their depth.
void Sweep::stopAt(uint32_t walk, int64_t anchor, uint32_t count) {
    if ((walks_[walk].anchorBits >> bucketOf(anchor) & 1) == 0) {
        return;
    }
    for (const bool open : {false, true}) {
        const Walk& w = walks_[walk];
        // A walk of one group, the usual case, needs no table lookup.
        uint32_t g = kNoRecord;
        if (w.groupCount == 1) {
            const uint32_t only = w.groups[open];
            g = only != kNoRecord && groups_[only].anchor == anchor ? only : kNoRecord;
        } else {
            g = table_.find(walk, keyOf(anchor, open));
        }
        if (g != kNoRecord) {
            settle(g, count, false);
            drop(g);
        }
    }
}

// The watched record: the least rank among the starts of the walk.
void Sweep::watch(uint32_t walk) {
    WalkWatch& watched = *outputs_.watch;
    for (const int open : {0, 1}) {
        for (uint32_t g = walks_[walk].groups[open]; g != kNoRecord; g = groups_[g].next) {
            for (uint32_t s = groups_[g].firstMember; s != kNoRecord; s = memberNext_[s]) {
                watched.best = std::min(watched.best, watched.rank[s]);
            }
        }
    }
}

// All walks in `arriving_` have reached `record`. `next` gets the walk that
// goes on and the position of its next record, or walk kNoRecord.
bool Sweep::take(const WalkedRecord& record, Arrival* next) {
    *next = {0, kNoRecord};
    uint32_t survivor = arriving_[0];
    beginning_.clear();
    ending_.clear();
    for (size_t i = 0; i < arriving_.size(); ++i) {
        Walk& w = walks_[arriving_[i]];
        if (w.start != kNoRecord) {
            if (!beginning_.push(w.start)) {
                return false;
            }
            w.start = kNoRecord;
        }
        if (w.members > walks_[survivor].members) {
            survivor = arriving_[i];
        }
    }
    // The walk of more starts keeps its frame and its path, so that a start
    // changes frames and paths at most log2(starts) times.
    for (size_t i = 0; i < arriving_.size(); ++i) {
        const uint32_t from = arriving_[i];
        if (from == survivor) {
            continue;
        }
        if (walks_[from].path != kNoRecord && !ending_.push(walks_[from].path)) {
            return false;
        }
        if (!merge(survivor, from)) {
            return false;
        }
    }
    const int64_t step = walks_[survivor].step;
    uint32_t place = kNoRecord;
    if (record.sectorCount == 0) {
        if (!closeLookups(survivor)) {
            return false;
        }
    } else if (outputs_.paths != nullptr && walks_[survivor].openCount != 0) {
        // Walks enter the path here, where a run must begin.
        bool entered = !beginning_.empty() || !ending_.empty();
        if (walks_[survivor].path == kNoRecord) {
            if (!outputs_.paths->open(&walks_[survivor].path)) {
                return false;
            }
            entered = true;
        }
        const uint32_t path = walks_[survivor].path;
        place = (*outputs_.paths)[path].length;
        if (!outputs_.paths->append(path, record, entered)) {
            return false;
        }
    }
    if (outputs_.paths != nullptr) {
        const uint32_t path = place != kNoRecord ? walks_[survivor].path : kNoRecord;
        for (size_t i = 0; i < ending_.size(); ++i) {
            outputs_.paths->end(ending_[i], path, place);
        }
    }
    for (size_t i = 0; i < beginning_.size(); ++i) {
        reach_[beginning_[i]].path = place != kNoRecord ? walks_[survivor].path : kNoRecord;
        reach_[beginning_[i]].index = place != kNoRecord ? place : 0;
    }
    mark(record.position);
    if (outputs_.watch != nullptr && record.position == outputs_.watch->position) {
        watch(survivor);
    }
    if (record.sectorCount != 0) {
        stopAt(survivor, step + 1 - record.sectorCount, record.sectorCount);
    }
    if (walks_[survivor].openCount == 0) {
        endPath(survivor);
    }
    if (walks_[survivor].groupCount == 0) {
        freeWalks_.push(survivor);
        return true;
    }
    walks_[survivor].step = step + 1;
    *next = {nextRecordPosition(record), survivor};
    return true;
}

// The walk at the top of the heap, none of whose lookups goes on, takes the
// record at `position` alone: it is marked, the groups whose depth its
// count is stop, and the walk moves on (or ends) in place in the heap.
void Sweep::followListing(uint32_t walk, int64_t position) {
    WalkedRecord record;
    bool failed = false;
    if (!readRecord(source_, position, &record, &failed)) {
        end(walk, failed);
        heap_.popTop();
        return;
    }
    mark(position);
    const int64_t step = walks_[walk].step;
    if (record.sectorCount != 0) {
        stopAt(walk, step + 1 - record.sectorCount, record.sectorCount);
    }
    if (walks_[walk].groupCount == 0) {
        freeWalks_.push(walk);
        heap_.popTop();
        return;
    }
    walks_[walk].step = step + 1;
    heap_.replaceTop({nextRecordPosition(record), walk});
}

bool Sweep::run(const int64_t* starts, size_t count) {
    // Room for every start once in the free lists, so that giving back never fails.
    if (!memberNext_.resize(count, kNoRecord) || !freeWalks_.reserve(count) ||
        !freeGroups_.reserve(count)) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        reach_[i] = WalkReach{};
    }
    size_t nextStart = 0;
    while (!heap_.empty() || nextStart < count) {
        int64_t position = nextStart < count ? starts[nextStart] : INT64_MAX;
        if (!heap_.empty() && heap_.top().position < position) {
            position = heap_.top().position;
        }
        arriving_.clear();
        // A walk that reaches the record alone stays at the top of the heap,
        // to be moved down to its next record in one step.
        const bool alone = !heap_.empty() && heap_.top().position == position &&
                           !heap_.topIsShared() &&
                           (nextStart >= count || starts[nextStart] != position);
        if (alone) {
            const uint32_t walk = heap_.top().walk;
            if (walks_[walk].openCount == 0 &&
                (outputs_.watch == nullptr || outputs_.watch->position != position)) {
                // A walk that only listings follow, alone at its record: the
                // usual step of a sweep for the structure, kept short.
                followListing(walk, position);
                continue;
            }
            if (!arriving_.push(walk)) {
                return false;
            }
        } else {
            while (!heap_.empty() && heap_.top().position == position) {
                if (!arriving_.push(heap_.top().walk)) {
                    return false;
                }
                heap_.popTop();
            }
            while (nextStart < count && starts[nextStart] == position) {
                if (!activate(static_cast<uint32_t>(nextStart++))) {
                    return false;
                }
            }
        }
        WalkedRecord record;
        bool failed = false;
        Arrival next{0, kNoRecord};
        if (!readRecord(source_, position, &record, &failed)) {
            for (size_t i = 0; i < arriving_.size(); ++i) {
                end(arriving_[i], failed);
            }
        } else if (!take(record, &next)) {
            return false;
        }
        if (alone) {
            if (next.walk != kNoRecord) {
                heap_.replaceTop(next);
            } else {
                heap_.popTop();
            }
        } else if (next.walk != kNoRecord && !heap_.push(next)) {
            return false;
        }
    }
    return true;
}

template <class T>
bool growTo(T*& data, uint32_t& capacity, uint32_t needed, MemoryBudget& budget) {
    if (needed <= capacity) {
        return true;
    }
    // Doubling while small, a quarter more once large (realloc then moves
    // pages rather than bytes).
    uint64_t grown = capacity < 16           ? 16
                     : capacity < (1u << 20) ? uint64_t{capacity} * 2
                                             : capacity + capacity / 4;
    grown = std::min<uint64_t>(std::max<uint64_t>(grown, needed), UINT32_MAX);
    const size_t extra = static_cast<size_t>(grown - capacity) * sizeof(T);
    if (!budget.take(extra)) {
        return false;
    }
    T* moved = static_cast<T*>(std::realloc(data, static_cast<size_t>(grown) * sizeof(T)));
    if (moved == nullptr) {
        budget.give(extra);
        return false;
    }
    data = moved;
    capacity = static_cast<uint32_t>(grown);
    return true;
}

template <class T>
void fit(T*& data, uint32_t& capacity, uint32_t size, MemoryBudget& budget) {
    if (size == capacity) {
        return;
    }
    if (size == 0) {
        std::free(data);
        data = nullptr;
    } else if (T* fitted = static_cast<T*>(std::realloc(data, size * sizeof(T)))) {
        data = fitted;
    } else {
        return;
    }
    budget.give((capacity - size) * sizeof(T));
    capacity = size;
}

}  // namespace

WalkPaths::~WalkPaths() {
    for (size_t i = 0; i < paths_.size(); ++i) {
        std::free(paths_[i].runs);
        std::free(paths_[i].checkpoints);
        budget_.give(paths_[i].runCapacity * sizeof(RecordRun) +
                     paths_[i].checkpointCapacity * sizeof(int64_t));
    }
}

bool WalkPaths::open(uint32_t* path) {
    if (paths_.size() >= kNoRecord - 1) {
        return false;
    }
    *path = static_cast<uint32_t>(paths_.size());
    return paths_.push({nullptr, nullptr, 0, 0, 0, 0, 0, kNoRecord, 0, 0});
}

bool WalkPaths::append(uint32_t path, const WalkedRecord& record, bool entered) {
    WalkPath& p = paths_[path];
    if (p.length == kNoRecord - 1) {
        return false;  // a place must fit in 32 bits
    }
    if (p.length % kCheckpointEvery == 0) {
        if (!growTo(p.checkpoints, p.checkpointCapacity, p.checkpointCount + 1, budget_)) {
            return false;
        }
        p.checkpoints[p.checkpointCount++] = record.position;
    }
    if (entered || p.length == 0 || record.id != p.lastId) {
        if (!growTo(p.runs, p.runCapacity, p.runCount + 1, budget_)) {
            return false;
        }
        p.runs[p.runCount++] = {record.id, p.length};
    }
    p.lastId = record.id;
    ++p.length;
    return true;
}

void WalkPaths::end(uint32_t path, uint32_t parent, uint32_t parentIndex) {
    paths_[path].parent = parent;
    paths_[path].parentIndex = parentIndex;
}

bool WalkPaths::finish() {
    for (size_t i = 0; i < paths_.size(); ++i) {
        WalkPath& p = paths_[i];
        std::sort(p.runs, p.runs + p.runCount, [](const RecordRun& a, const RecordRun& b) {
            return a.id != b.id ? a.id < b.id : a.start < b.start;
        });
        fit(p.runs, p.runCapacity, p.runCount, budget_);
        fit(p.checkpoints, p.checkpointCapacity, p.checkpointCount, budget_);
    }
    paths_.shrinkToFit();
    return true;
}

int listTrack(ImageSource& source, int64_t start, uint8_t* ids, int maxIds, bool* failed) {
    int listed = 0;
    WalkedRecord record;
    for (int64_t position = start; listed < maxIds && readRecord(source, position, &record, failed);
         position = nextRecordPosition(record)) {
        uint8_t* id = ids + sizeof(SectorId) * static_cast<size_t>(listed++);
        id[0] = static_cast<uint8_t>(record.id);
        id[1] = static_cast<uint8_t>(record.id >> 8);
        id[2] = static_cast<uint8_t>(record.id >> 16);
        id[3] = static_cast<uint8_t>(record.id >> 24);
        // A count of 0 never equals a depth: the listing passes it.
        if (record.sectorCount == listed) {
            break;
        }
    }
    return listed;
}

bool walkTracks(ImageSource& source, const int64_t* starts, size_t startCount, WalkReach* reach,
                const WalkOutputs& outputs, MemoryBudget& budget) {
    Sweep sweep(source, reach, outputs, budget);
    return sweep.run(starts, startCount);
}

}  // namespace d88
