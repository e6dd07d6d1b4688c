// The sweep's live groups of records by walk and anchor: an open-addressing
// table with linear probing, kept at most three quarters full, whose memory
// is charged to the reader's budget. Its hash is seeded afresh by every
// process, so that no image can be made to crowd its probes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "growablearray.h"

namespace d88 {

class GroupTable {
  public:
    // The value that find() gives for a key that is not there, and that no
    // group may have.
    static constexpr uint32_t kNone = UINT32_MAX;

    // seedSource is asked once, when the table first grows; by default the
    // process's own seed.
    explicit GroupTable(MemoryBudget& budget, uint64_t (*seedSource)() = processSeed)
        : slots_(budget), spare_(budget), seedSource_(seedSource) {}

    // The group under the key, or kNone.
    uint32_t find(uint32_t walk, int64_t anchor) const;
    // Adds a key that is not there; false when the budget does not allow the
    // table to grow (the table is then as before).
    bool insert(uint32_t walk, int64_t anchor, uint32_t group);
    // Removes a key that is there.
    void erase(uint32_t walk, int64_t anchor);

    size_t size() const { return live_; }

    // Chosen once per process from the system's random source, or from the
    // time and an address where it gives none.
    static uint64_t processSeed();

  private:
    struct Slot {
        int64_t anchor;
        uint32_t walk;
        uint32_t group;  // kNone: empty
    };

    size_t home(uint32_t walk, int64_t anchor) const;
    void place(const Slot& slot);
    bool grow();

    GrowableArray<Slot> slots_;
    GrowableArray<Slot> spare_;
    size_t mask_ = 0;
    size_t live_ = 0;
    uint64_t seed_ = 0;
    uint64_t (*seedSource_)();
};

}  // namespace d88
