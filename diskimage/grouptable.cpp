/*
 * Implements the table: find and place both probe from a key's home slot, one slot on at a time
 * with wraparound, until an empty slot or the key. An empty slot is one whose group is kNone,
 * whatever its other fields hold. insert grows the table before a new entry would pass three
 * quarters full, so every probe meets an empty slot and ends. erase closes the hole it leaves by
 * moving later entries back instead of marking the slot as deleted. grow doubles the slots and
 * places every entry again, and the seed is fixed at the first growth, before any key is hashed.
 */
#include "grouptable.h"

#include <ctime>

#include "files.h"

namespace d88 {

namespace {

// Spreads every input bit over all 64 output bits, so that nearby anchors land far apart.
uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

}  // namespace

uint64_t GroupTable::processSeed() {
    static const uint64_t seed = [] {
        uint64_t s = 0;
        if (!sysio::randomBytes(&s, sizeof s)) {
            // Without random bytes, the address of a local and the current time, mixed, stand in
            // for the seed.
            s = mix(reinterpret_cast<uintptr_t>(&s) ^ static_cast<uint64_t>(std::time(nullptr)));
        }
        return s;
    }();
    return seed;
}

uint32_t GroupTable::find(uint32_t walk, int64_t anchor) const {
    // A table that never grew has no slots and a mask of 0, so probing it would read past its end.
    if (live_ == 0) {
        return kNone;
    }
    for (size_t i = home(walk, anchor);; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.group == kNone) {
            return kNone;
        }
        if (slot.walk == walk && slot.anchor == anchor) {
            return slot.group;
        }
    }
}

bool GroupTable::insert(uint32_t walk, int64_t anchor, uint32_t group) {
    // With 16 slots the 12th entry passes the check (48 ≤ 48), and the 13th (52 > 48) first grows
    // the table to 32. The very first insert finds 0 slots and grows to 16.
    if (4 * (live_ + 1) > 3 * slots_.size() && !grow()) {
        return false;
    }
    place({anchor, walk, group});
    ++live_;
    return true;
}

void GroupTable::erase(uint32_t walk, int64_t anchor) {
    size_t i = home(walk, anchor);
    // The key must be present, or this loop never ends; the kNone test skips emptied slots that
    // still hold an old key.
    while (slots_[i].walk != walk || slots_[i].anchor != anchor || slots_[i].group == kNone) {
        i = (i + 1) & mask_;
    }
    // Entries after the hole move back into it unless their home lies
    // (cyclically) after the hole, so that no probe stops too early.
    for (size_t j = (i + 1) & mask_; slots_[j].group != kNone; j = (j + 1) & mask_) {
        const size_t k = home(slots_[j].walk, slots_[j].anchor);
        // An entry stays when its home k lies cyclically in (i, j]. For example, with i = 5 and j
        // = 7, k = 6 stays, while k = 4 moves back into slot 5.
        const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (!stays) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i].group = kNone;
    --live_;
}

size_t GroupTable::home(uint32_t walk, int64_t anchor) const {
    return static_cast<size_t>(mix(mix(seed_ ^ static_cast<uint64_t>(anchor)) ^ walk)) & mask_;
}

void GroupTable::place(const Slot& slot) {
    size_t i = home(slot.walk, slot.anchor);
    while (slots_[i].group != kNone) {
        i = (i + 1) & mask_;
    }
    slots_[i] = slot;
}

bool GroupTable::grow() {
    // Capacities run 16, 32, 64 and so on, so capacity - 1 is a mask of low bits.
    const size_t capacity = slots_.size() < 16 ? 16 : 2 * slots_.size();
    if (!spare_.resize(0, Slot{}) || !spare_.resize(slots_.size(), Slot{})) {
        return false;
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        spare_[i] = slots_[i];
    }
    // Resizing to 0 first makes every slot of the new size start empty, rather than keep old
    // entries at stale places.
    if (!slots_.resize(0, Slot{}) || !slots_.resize(capacity, Slot{0, 0, kNone})) {
        return false;
    }
    mask_ = capacity - 1;
    if (seed_ == 0) {
        // Setting the low bit keeps the seed nonzero, so the seed source is asked only once.
        seed_ = seedSource_() | 1;
    }
    for (size_t i = 0; i < spare_.size(); ++i) {
        if (spare_[i].group != kNone) {
            place(spare_[i]);
        }
    }
    // The copy's memory goes back to the budget once every entry is placed again.
    spare_.release();
    return true;
}

}  // namespace d88
