// The one reader of D88 image files. It opens an image, finds its disks,
// selects one and reads sectors of it by track index and sector ID. It only
// reads and prints nothing; every failure shows in the result (false, or a
// byte count of 0 or less than asked), and readFailed and outOfMemory tell a
// damaged file and a lack of memory from a sector that is simply missing.
//
// Memory: the object holds the disk tables (about 43 KiB) and a 64 KiB
// read-ahead block. At the first track operation it walks the tracks of every
// disk once and keeps what lookups need (trackindex.h): 8 bytes a run of
// records of one ID that some lookup searches (on a real disk, a record) and
// 8 bytes per 16 such records, 24 bytes a track start, 48 a path (one or two
// a start), and while it walks a few dozen bytes per walk under way; no
// record is kept for a listing, which walks the image again. A tool that
// asks where the structure lies pays one bit per byte of the image more.
// All of it is freed by close; where it cannot be had, outOfMemory says so.
// An image that is a stream (a pipe) is held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "d88format.h"
#include "files.h"
#include "growablearray.h"
#include "imagesource.h"

using d88::DiskHeader;
using d88::SectorHeader;
using d88::SectorId;

namespace d88 {
class TrackIndex;
struct WalkReach;
struct WalkedRecord;
}  // namespace d88

class DiskImage {
  public:
    DiskImage();
    ~DiskImage();
    DiskImage(const DiskImage&) = delete;
    DiskImage& operator=(const DiskImage&) = delete;

    // A null path does what close() does. Otherwise false when the file cannot
    // be opened (or is a directory); true, with the disk table built, when it
    // can. A stream is read whole into memory first.
    bool open(const char* path);
    bool close();

    int diskCount() const { return diskCount_; }
    // Where disk `index` (0 to diskCount() - 1) begins in the file.
    int64_t diskStart(int index) const { return diskStarts_[index]; }
    bool selectDisk(int index);
    void setSectorRange(int first, int last) {
        firstSector_ = first;
        lastSector_ = last;
    }

    // Reads the data of sector (c, h, r, n) of the track; returns the bytes read.
    int readSector(int track, int c, int h, int r, int n, uint8_t* buffer, int length);
    // Reads length bytes of consecutive sectors of size code n, moving on to the
    // next track after the last sector number of the range.
    int readSectors(int track, int c, int h, int r, int n, uint8_t* buffer, int length);
    // Writes the SectorId of each record of the track; returns the BYTES written.
    int listSectorIds(int track, uint8_t* buffer, int length);

    // Where the sector that readSector would read lies in the file: the
    // position of its data and the number of data bytes the image holds
    // there (its data size, cut at the end of the file). False when
    // readSector would find no such sector.
    bool locateSector(int track, int c, int h, int r, int n, int64_t* position, int* dataSize);

    // Where the image's structure lies: the header of every disk, and the
    // header of every record that the walk of any track of any disk reaches
    // (for a lookup or for a listing). Changing a byte of it changes which
    // disks, tracks or records the reader finds. Parts may overlap one
    // another, and a record's header may lie inside another record's data.
    struct StructurePart {
        int64_t position;
        int length;  // a DiskHeader's or a SectorHeader's size
        int disk;    // whose header it is; for a record, the first disk with a track reaching it
        int track;   // -1 for a disk's header; for a record, the first such track index
    };
    // The position of the first record header at or after `from` that a walk
    // takes; false for none, and when memory ran out (outOfMemory). The disk
    // headers are at diskStart.
    bool nextRecordHeader(int64_t from, int64_t* position);
    // Whether the record headers that the walks take lie at the same
    // positions in both images; false too when memory ran out.
    bool sameRecordHeaderPositions(DiskImage& other);
    // Tells the reader, before its first track operation, that the
    // structure will be asked for: the one walk of the image then marks it,
    // instead of a walk of its own later.
    void wantStructure() { wantStructure_ = true; }
    // The part that begins first among those that share a byte with the
    // `length` bytes at `position`; false for none.
    bool findStructure(int64_t position, int64_t length, StructurePart* part);

    const char* diskName() const { return diskName_; }
    int mediaType() const { return mediaType_; }

    // The identity of the open image file, so that a tool can refuse to
    // write over the image it reads; false when no file is open.
    bool fileIdentity(sysio::FileIdentity* identity) const;

    // Whether reading the file failed (an error of the file or the device,
    // not its end) in what was read since the last open or selectDisk: the
    // disk chain, the selected disk's header, its tracks, its sector data.
    bool readFailed() const { return readFailed_; }
    // Whether the memory for the index of the tracks, or for a stream, could
    // not be had. The track operations then find nothing.
    bool outOfMemory() const { return outOfMemory_; }
    // The memory that the index of the tracks may take, whatever the image
    // holds: one and a half bytes per byte of the image, and 8 MiB. An
    // image that would need more (none that a disk drive wrote) finds
    // nothing, and outOfMemory says so.
    static size_t indexMemoryBound(int64_t imageBytes);
    // Caps the memory of the index of the tracks below that bound; for tests.
    void setMemoryLimit(size_t bytes);

  private:
    // The fields of a disk header that say where its tracks are.
    struct TrackTable {
        uint8_t diskSize[4];
        uint8_t offsets[d88::kTrackCount][4];
    };
    static_assert(sizeof(TrackTable) == sizeof(DiskHeader) - offsetof(DiskHeader, diskSize));

    bool trackStart(int track, int64_t* position) const;
    // The index's record of the walk from the track start; null when memory ran out.
    const d88::WalkReach* reachOf(int64_t trackPosition);
    bool findSector(int track, int c, int h, int r, int n, d88::WalkedRecord* found);
    bool buildIndex();
    void dropIndex();
    static TrackTable trackTableOf(const DiskHeader& header);
    bool trackStartOf(int disk, int track, int64_t* position) const;
    bool indexStructure();
    int64_t nextRecordFrom(int64_t position) const;
    void trackReaching(int64_t position, int* disk, int* track);

    d88::ImageSource source_;
    d88::MemoryBudget budget_;
    size_t memoryLimit_ = SIZE_MAX;  // set by setMemoryLimit
    std::unique_ptr<d88::TrackIndex> index_;
    // A bit per byte of the image, set where a record that a walk takes
    // begins; marked by the sweep of buildIndex once the structure is wanted.
    d88::GrowableArray<uint64_t> structureBits_{budget_};
    bool wantStructure_ = false;
    bool readFailed_ = false;
    bool outOfMemory_ = false;

    int diskCount_ = 0;
    int firstSector_ = 1;
    int lastSector_ = 16;
    int diskStarts_[d88::kMaxDisks] = {};
    // The track table of every disk as the index walked it.
    TrackTable diskTables_[d88::kMaxDisks];
    int diskSize_ = 0;
    int diskStart_ = -1;
    int trackOffsets_[d88::kTrackCount] = {};
    int mediaType_ = -1;
    char diskName_[d88::kDiskNameLength + 1] = {};
};
