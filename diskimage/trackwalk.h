// The one walker of a track's records, and the only place that knows the
// rules of a walk. A walk starts at the track's first record and goes from
// record to record, the next one starting right after the data of the one
// before (at its position + 16 + its data size). It ends
//   - before a record whose header cannot be read whole (the end of the file),
//   - after the k-th record when k equals the sector count carried by that
//     record,
//   - for a sector lookup, before a record whose sector count is 0 (a listing
//     of the track's IDs passes such a record).
//
// Every track start of every disk is walked at once, in file order. Walks
// only move forward, so walks that reach the same record reach it at the
// same moment of the sweep, and from there on go the same way: they are
// merged, and every record is read once, whatever number of track starts,
// of one disk or of several, lead to it. Where a merged walk stops depends on
// each start's own depth, which the walk keeps per group of starts that stand
// at the same depth and whose lookup is still going or already ended.
//
// The sweep keeps no record. What lookups need it lays down as paths (see
// WalkPaths), and a walk ends there once no lookup on it goes on. A listing
// walks the image from the track's start by itself (listTrack), no further
// than its buffer. Only a sweep asked for where the records lie (a bit per
// byte of the image) walks on as far as the listings would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "growablearray.h"
#include "imagesource.h"

namespace d88 {

// One record's header, as a walk reads it.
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

// Reads the record whose header is at `position`; false where the header
// cannot be read whole (`failed` set where a read error, not the end of the
// file, was the cause).
bool readRecord(ImageSource& source, int64_t position, WalkedRecord* record, bool* failed);

// How far the lookup from one start goes, and where it begins among the paths.
struct WalkReach {
    uint32_t path = kNoRecord;   // the path that holds the first record a lookup searches
    uint32_t index = 0;          // that record's place in the path
    uint32_t lookupRecords = 0;  // the records that a sector lookup searches
    bool lookupFailed = false;   // a read error, not the end of the file, ended the lookup
};

static_assert(sizeof(WalkReach) == 16);

// The listing of the track that starts at `start`: the ID of each of its
// records in walk order (C, H, R, N: a SectorId each), maxIds at most, with
// a record of count 0 passed. Returns how many; `failed` is set where a
// read error ended it.
int listTrack(ImageSource& source, int64_t start, uint8_t* ids, int maxIds, bool* failed);

// A stretch of records of one ID in a path, from its place `start` on.
struct RecordRun {
    uint32_t id;
    uint32_t start;
};

static_assert(sizeof(RecordRun) == 8);

// The records that lookups search, laid down by the sweep in walk order as
// paths: a path holds the records that one walk takes while some start's
// lookup on it is still going, and ends where the walk merges into another
// (its parent: the path and place at which the walk goes on) or where the
// last such lookup ends. No record is kept whole: a path keeps its runs of
// equal IDs, cut where a walk enters it (so that a lookup that enters at a
// place starts at a run), sorted by ID and place once the sweep is done;
// and the position of every 16th record, from which the others are found
// by walking the image. A lookup crosses a path for every merge in which
// its walk was the one with fewer starts: log2(starts) + 1 paths at most.
struct WalkPath {
    RecordRun* runs;
    int64_t* checkpoints;  // the position of record 16k, for each k
    uint32_t runCount;
    uint32_t runCapacity;
    uint32_t checkpointCount;
    uint32_t checkpointCapacity;
    uint32_t length;  // records
    uint32_t parent;  // kNoRecord: no lookup goes on after it
    uint32_t parentIndex;
    uint32_t lastId;
};

inline constexpr uint32_t kCheckpointEvery = 16;

class WalkPaths {
  public:
    explicit WalkPaths(MemoryBudget& budget) : budget_(budget), paths_(budget) {}
    ~WalkPaths();
    WalkPaths(const WalkPaths&) = delete;
    WalkPaths& operator=(const WalkPaths&) = delete;

    size_t count() const { return paths_.size(); }
    MemoryBudget& budget() { return budget_; }
    const WalkPath& operator[](size_t i) const { return paths_[i]; }

    // For the sweep: a new empty path (false when memory ran out), a record
    // taken at the path's end (a run starts there when `entered` or its ID
    // differs from the one before), and the end of a path.
    bool open(uint32_t* path);
    bool append(uint32_t path, const WalkedRecord& record, bool entered);
    void end(uint32_t path, uint32_t parent, uint32_t parentIndex);
    // Sorts every path's runs by ID and place, and gives back what growth
    // set aside. False when memory ran out.
    bool finish();

  private:
    MemoryBudget& budget_;
    GrowableArray<WalkPath> paths_;
};

// Where the sweep looks for the walks that reach one position: the least
// rank, among the starts whose listing takes the record there, of `rank`
// (one per start); kNoRecord for none.
struct WalkWatch {
    int64_t position = 0;
    const uint32_t* rank = nullptr;
    uint32_t best = kNoRecord;
};

// What a sweep gives besides `reach` (one entry per start); each may be null.
struct WalkOutputs {
    WalkPaths* paths = nullptr;
    // Whether walks go on as far as listings would, past the end of every
    // lookup on them: for recordBits and watch, which then see every record
    // that a lookup or a listing takes.
    bool listings = false;
    // A bit per byte of the image from position 0: set where a record that a
    // walk takes begins. Room for every position below `bitLimit`; records
    // beyond it are not marked.
    uint64_t* recordBits = nullptr;
    int64_t bitLimit = 0;
    WalkWatch* watch = nullptr;
};

// Walks from every start at once and fills `reach`, one entry per start,
// and the outputs asked for. The starts are distinct positions in ascending
// order. False when memory ran out.
bool walkTracks(ImageSource& source, const int64_t* starts, size_t startCount, WalkReach* reach,
                const WalkOutputs& outputs, MemoryBudget& budget);

}  // namespace d88
