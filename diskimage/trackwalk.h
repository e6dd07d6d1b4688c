// The one walker of a track's records, and the only place that knows the
// rules of a walk. A walk starts at the track's first record and goes from
// record to record, the next one starting right after the data of the one
// before (at its position + 16 + its data size). It ends
//   - before a record whose header cannot be read whole (the end of the file),
//   - after the k-th record when k equals the sector count carried by that
//     record,
//   - for a sector lookup, before a record whose sector count is 0 (a listing
//     of the track's IDs passes such a record).
// The sweep below walks as a listing does; settleLookups then cuts each
// lookup short at its first record of count 0.
//
// Every track start of every disk is walked at once, in file order. Walks
// only move forward, so walks that reach the same record reach it at the
// same moment of the sweep, and from there on go the same way: they are
// merged, and every record is read once, whatever number of track starts,
// of one disk or of several, lead to it. Where a merged walk stops depends on
// each start's own depth, which the walk keeps per group of starts that stand
// at the same depth.
#pragma once

#include <cstddef>
#include <cstdint>

#include "growablearray.h"
#include "imagesource.h"

namespace d88 {

// One record that a walk reached.
struct WalkedRecord {
    int64_t position;  // of its SectorHeader
    uint32_t id;       // C | H << 8 | R << 16 | N << 24
    uint16_t sectorCount;
    uint16_t dataSize;
};

static_assert(sizeof(WalkedRecord) == 16);

inline constexpr uint32_t kNoRecord = UINT32_MAX;

inline uint32_t sectorKey(int c, int h, int r, int n) {
    return static_cast<uint32_t>(c) | (static_cast<uint32_t>(h) << 8) |
           (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(n) << 24);
}

// Where the data of a record begins, and where the record after it begins.
inline int64_t dataPosition(const WalkedRecord& record) {
    return record.position + 16;
}
inline int64_t nextRecordPosition(const WalkedRecord& record) {
    return dataPosition(record) + record.dataSize;
}

// How far the walk from one start goes.
struct WalkReach {
    uint32_t first = kNoRecord;  // the start's own record; none when unreadable
    uint32_t lookupRecords = 0;  // the records that a sector lookup searches
    uint32_t listedRecords = 0;  // the records that a listing gives
    bool listingFailed = false;  // a read error, not the end of the file, ended the listing
    bool lookupFailed = false;   // ... and the lookup, which no record of count 0 ended before
};

static_assert(sizeof(WalkReach) == 16);

// Walks from every start at once, as a listing walks (records of count 0 are
// passed), and fills `reach`, one entry per start, with first, listedRecords
// and listingFailed. The starts are distinct positions in ascending order.
// `records` gets every record reached, in file order. False when memory ran
// out.
bool walkTracks(ImageSource& source, const int64_t* starts, size_t startCount,
                GrowableArray<WalkedRecord>& records, WalkReach* reach, MemoryBudget& budget);

// The record that follows record i in a walk (the one at its next record
// position), among records in file order; kNoRecord where no walk reached one.
uint32_t successorInFileOrder(const GrowableArray<WalkedRecord>& records, uint32_t i);

// Sets lookupRecords and lookupFailed of every reach that walkTracks filled:
// a lookup walks the listing's records up to, not including, the first one
// of sector count 0. `records` are those of walkTracks, in file order. False
// when memory ran out.
bool settleLookups(const GrowableArray<WalkedRecord>& records, WalkReach* reach, size_t count,
                   MemoryBudget& budget);

}  // namespace d88
