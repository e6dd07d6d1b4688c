#include "trackwalk.h"

#include <sys/random.h>

#include <algorithm>
#include <ctime>

#include "d88format.h"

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
        if (::getrandom(&s, sizeof s, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof s)) {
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

bool readRecord(ImageSource& source, int64_t position, WalkedRecord* record, bool* failed) {
    SectorHeader header;
    if (source.read(position, &header, sizeof header, failed) != int64_t{sizeof header}) {
        return false;
    }
    *record = {position, sectorKey(header.c, header.h, header.r, header.n),
               le16(header.sectorCount), le16(header.dataSize)};
    return true;
}

// A walk: the starts that have reached the same record, in groups. Its step
// counts its records from 0 in a frame of its own.
struct Walk {
    int64_t step;
    uint32_t start;  // the start it began at, until it takes its first record
    uint32_t firstGroup;
    uint32_t groupCount;
};

// The starts of a walk that stand at the same depth: at step t the depth of
// its records is t - anchor + 1, so it stops at a record of sector count c
// at step t when anchor == t + 1 - c.
struct Group {
    int64_t anchor;
    uint32_t walk;
    uint32_t previous;
    uint32_t next;
    uint32_t firstMember;
    uint32_t lastMember;
};

struct Arrival {
    int64_t position;
    uint32_t walk;
};

bool later(const Arrival& a, const Arrival& b) {
    return a.position > b.position;
}

// Walks and groups live only from their start's record to their end, in
// pools whose free entries are used again: on a real disk one walk at a time.
class Sweep {
  public:
    Sweep(ImageSource& source, GrowableArray<WalkedRecord>& records, WalkReach* reach,
          MemoryBudget& budget)
        : source_(source),
          records_(records),
          reach_(reach),
          walks_(budget),
          freeWalks_(budget),
          groups_(budget),
          freeGroups_(budget),
          memberNext_(budget),
          heap_(budget),
          arriving_(budget),
          table_(budget) {}

    bool run(const int64_t* starts, size_t count);

  private:
    bool activate(uint32_t start);
    bool take(const WalkedRecord& record);
    bool merge(uint32_t into, uint32_t from);
    bool link(uint32_t group, uint32_t walk);
    void drop(uint32_t group);
    void settle(uint32_t group, int64_t listedRecords, bool failed);
    void end(uint32_t walk, bool failed);
    bool push(uint32_t walk, int64_t position);

    // Record numbers fit in 32 bits, kNoRecord aside.
    static constexpr size_t kMaxRecords = kNoRecord - 1;

    ImageSource& source_;
    GrowableArray<WalkedRecord>& records_;
    WalkReach* reach_;
    GrowableArray<Walk> walks_;
    GrowableArray<uint32_t> freeWalks_;
    GrowableArray<Group> groups_;
    GrowableArray<uint32_t> freeGroups_;
    GrowableArray<uint32_t> memberNext_;  // per start
    GrowableArray<Arrival> heap_;
    GrowableArray<uint32_t> arriving_;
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
    walks_[walk] = {0, start, kNoRecord, 0};
    // Its first record stands at depth 1.
    groups_[group] = {0, walk, kNoRecord, kNoRecord, start, start};
    return link(group, walk);
}

bool Sweep::link(uint32_t group, uint32_t walk) {
    Group& g = groups_[group];
    g.walk = walk;
    g.previous = kNoRecord;
    g.next = walks_[walk].firstGroup;
    if (g.next != kNoRecord) {
        groups_[g.next].previous = group;
    }
    walks_[walk].firstGroup = group;
    ++walks_[walk].groupCount;
    return table_.insert(walk, g.anchor, group);
}

void Sweep::drop(uint32_t group) {
    const Group& g = groups_[group];
    Walk& w = walks_[g.walk];
    if (g.previous != kNoRecord) {
        groups_[g.previous].next = g.next;
    } else {
        w.firstGroup = g.next;
    }
    if (g.next != kNoRecord) {
        groups_[g.next].previous = g.previous;
    }
    --w.groupCount;
    table_.erase(g.walk, g.anchor);
    // Never fails: the free list had room for every group once.
    freeGroups_.push(group);
}

void Sweep::settle(uint32_t group, int64_t listedRecords, bool failed) {
    for (uint32_t s = groups_[group].firstMember; s != kNoRecord; s = memberNext_[s]) {
        reach_[s].listedRecords = static_cast<uint32_t>(listedRecords);
        reach_[s].listingFailed = failed;
    }
}

void Sweep::end(uint32_t walk, bool failed) {
    const int64_t step = walks_[walk].step;
    while (walks_[walk].firstGroup != kNoRecord) {
        const uint32_t g = walks_[walk].firstGroup;
        const int64_t records = step - groups_[g].anchor;
        settle(g, records, failed);
        drop(g);
    }
    freeWalks_.push(walk);
}

// The walk `from` has reached the record that `into` is at: its groups join
// `into`, their anchors moved into its frame; groups that come to stand at
// the same depth become one.
bool Sweep::merge(uint32_t into, uint32_t from) {
    const int64_t shift = walks_[into].step - walks_[from].step;
    while (walks_[from].firstGroup != kNoRecord) {
        const uint32_t g = walks_[from].firstGroup;
        const Group moved = groups_[g];
        drop(g);
        const int64_t anchor = moved.anchor + shift;
        const uint32_t same = table_.find(into, anchor);
        if (same != kNoRecord) {
            memberNext_[groups_[same].lastMember] = moved.firstMember;
            groups_[same].lastMember = moved.lastMember;
        } else {
            uint32_t kept = 0;
            if (!allocate(groups_, freeGroups_, &kept)) {
                return false;
            }
            groups_[kept] = moved;
            groups_[kept].anchor = anchor;
            if (!link(kept, into)) {
                return false;
            }
        }
    }
    freeWalks_.push(from);
    return true;
}

bool Sweep::push(uint32_t walk, int64_t position) {
    if (!heap_.push({position, walk})) {
        return false;
    }
    std::push_heap(heap_.data(), heap_.data() + heap_.size(), later);
    return true;
}

// All walks in `arriving_` have reached `record`.
bool Sweep::take(const WalkedRecord& record) {
    const uint32_t r = static_cast<uint32_t>(records_.size());
    if (!records_.push(record)) {
        return false;
    }
    uint32_t survivor = arriving_[0];
    for (size_t i = 0; i < arriving_.size(); ++i) {
        Walk& w = walks_[arriving_[i]];
        if (w.start != kNoRecord) {
            reach_[w.start].first = r;
            w.start = kNoRecord;
        }
        if (w.groupCount > walks_[survivor].groupCount) {
            survivor = arriving_[i];
        }
    }
    // The larger walk keeps its frame, so that a start changes frames at most
    // log2(starts) times.
    for (size_t i = 0; i < arriving_.size(); ++i) {
        if (arriving_[i] != survivor && !merge(survivor, arriving_[i])) {
            return false;
        }
    }
    Walk& walk = walks_[survivor];
    const int64_t step = walk.step;
    // A record of count 0 ends no listing (settleLookups ends the lookups there).
    if (record.sectorCount != 0) {
        // A walk of one group, the usual case, needs no table lookup.
        const int64_t anchor = step + 1 - record.sectorCount;
        const uint32_t g =
            walk.groupCount == 1
                ? (groups_[walk.firstGroup].anchor == anchor ? walk.firstGroup : kNoRecord)
                : table_.find(survivor, anchor);
        if (g != kNoRecord) {
            settle(g, record.sectorCount, false);
            drop(g);
        }
    }
    if (walk.groupCount == 0) {
        freeWalks_.push(survivor);
        return true;
    }
    walk.step = step + 1;
    return push(survivor, nextRecordPosition(record));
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
        if (!heap_.empty() && heap_[0].position < position) {
            position = heap_[0].position;
        }
        arriving_.clear();
        while (!heap_.empty() && heap_[0].position == position) {
            std::pop_heap(heap_.data(), heap_.data() + heap_.size(), later);
            if (!arriving_.push(heap_.back().walk)) {
                return false;
            }
            heap_.pop();
        }
        while (nextStart < count && starts[nextStart] == position) {
            if (!activate(static_cast<uint32_t>(nextStart++))) {
                return false;
            }
        }
        WalkedRecord record;
        bool failed = false;
        if (records_.size() >= kMaxRecords || !readRecord(source_, position, &record, &failed)) {
            for (size_t i = 0; i < arriving_.size(); ++i) {
                end(arriving_[i], failed);
            }
        } else if (!take(record)) {
            return false;
        }
    }
    records_.shrinkToFit();
    return true;
}

}  // namespace

bool walkTracks(ImageSource& source, const int64_t* starts, size_t startCount,
                GrowableArray<WalkedRecord>& records, WalkReach* reach, MemoryBudget& budget) {
    Sweep sweep(source, records, reach, budget);
    return sweep.run(starts, startCount);
}

uint32_t successorInFileOrder(const GrowableArray<WalkedRecord>& records, uint32_t i) {
    const int64_t after = nextRecordPosition(records[i]);
    const uint32_t n = static_cast<uint32_t>(records.size());
    if (i + 1 < n && records[i + 1].position == after) {
        return i + 1;
    }
    const WalkedRecord* begin = records.data();
    const WalkedRecord* end = begin + n;
    const WalkedRecord* found = std::lower_bound(
        begin, end, after,
        [](const WalkedRecord& r, int64_t position) { return r.position < position; });
    return found != end && found->position == after ? static_cast<uint32_t>(found - begin)
                                                    : kNoRecord;
}

bool settleLookups(const GrowableArray<WalkedRecord>& records, WalkReach* reach, size_t count,
                   MemoryBudget& budget) {
    // For each record, the records of its walk before the first one of count
    // 0, from it on. A successor lies later in the file, so one pass from the
    // end sees it settled first.
    GrowableArray<uint32_t> beforeCountZero(budget);
    const uint32_t n = static_cast<uint32_t>(records.size());
    if (!beforeCountZero.resize(n, 0)) {
        return false;
    }
    for (uint32_t i = n; i-- > 0;) {
        if (records[i].sectorCount == 0) {
            beforeCountZero[i] = 0;
            continue;
        }
        const uint32_t next = successorInFileOrder(records, i);
        // No record of count 0 ahead: as far as any listing can go.
        beforeCountZero[i] = next == kNoRecord || beforeCountZero[next] == kNoRecord
                                 ? kNoRecord
                                 : beforeCountZero[next] + 1;
    }
    for (size_t s = 0; s < count; ++s) {
        WalkReach& r = reach[s];
        const uint32_t lookup =
            r.first == kNoRecord ? 0 : std::min(r.listedRecords, beforeCountZero[r.first]);
        r.lookupRecords = lookup;
        r.lookupFailed = r.listingFailed && lookup == r.listedRecords;
    }
    return true;
}

}  // namespace d88
