// The directory of the disks that d88dir reads (the namespace is that
// family's): 192 entries of 16 bytes in six 512-byte sectors from sector 2,
// 5 or 7 of track 0, and the logical sector numbers the entries use
// (512-byte sectors counted from the disk's start, 9 per track). Read by
// d88dir and written into by d88put.
#pragma once

#include <cstddef>
#include <cstdint>

#include "directoryentries.h"
#include "directoryformat.h"
#include "diskimage.h"
#include "sectoraddress.h"

namespace d88dir {

inline constexpr int kSectorSize = 512;
inline constexpr int kSizeCode = 2;
inline constexpr int kSectorsPerTrack = 9;
inline constexpr int kDirectoryEntries = 192;
inline constexpr int kDirectoryBytes = 3072;
inline constexpr int kNameLength = 8;
inline constexpr uint8_t kEndMark = d88formats::kDirectoryEndMark;

struct DirectoryEntry {
    uint8_t name[8];  // ends at the first space, 0xFF or 0x00
    uint8_t unused[4];
    uint8_t startSector[2];  // logical sector number, little-endian
    uint8_t endSector[2];
};

static_assert(sizeof(DirectoryEntry) == 16);
static_assert(offsetof(DirectoryEntry, startSector) == 12);
static_assert(offsetof(DirectoryEntry, endSector) == 14);
static_assert(kDirectoryEntries * sizeof(DirectoryEntry) == kDirectoryBytes);

using d88formats::SectorAddress;

// Where a logical sector lies: track index 2c + h, sector R from 1.
inline SectorAddress logicalSector(int logical) {
    const int track = logical / kSectorsPerTrack;
    return {track, track >> 1, track & 1, logical % kSectorsPerTrack + 1};
}

// The directory's row of the table of directory formats (directoryformat.h)
// for the mode's character: '0' the directory from sector 2 of track index 0,
// '1' from sector 5, '2' from sector 7; null for any other.
const d88formats::DirectoryFormat* directoryFormatForMode(char mode);

// Reads the directory of the selected disk into `buffer` (kDirectoryBytes),
// six sectors from `directorySector` on, running into track index 1 with the
// sector range of 1 to 9 that it sets. Returns the bytes read: less than
// kDirectoryBytes where a sector is missing or short.
int readDirectory(DiskImage& image, int directorySector, uint8_t* buffer);

// Copies the entry's name into `name` (kNameLength + 1 bytes), 0x00-terminated.
void entryName(const DirectoryEntry& entry, char* name);
int entryStartSector(const DirectoryEntry& entry);
// The sectors the entry spans, logical sectors start to end: end - start + 1,
// zero or negative when the end lies before the start.
int entrySectorCount(const DirectoryEntry& entry);
// entrySectorCount * 512: zero or negative when the end lies before the start.
int entryFileSize(const DirectoryEntry& entry);

}  // namespace d88dir
