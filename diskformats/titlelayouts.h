// The two game-disk layouts, described as data: the line that announces a
// layout, the sector IDs its tracks must begin with, its directories and
// where it keeps each logical track in the track table. One routine checks a
// disk against a layout, and one tries the layouts in their order, 2HD
// first; d88title extracts with them and d88put writes with them.
#pragma once

#include <cstdint>

#include "directoryformat.h"
#include "diskimage.h"
#include "sectoraddress.h"
#include "titleentry.h"

namespace d88title {

// A listing has room for 64 IDs; 16 and 5 sectors are what the layouts check.
inline constexpr int kListingBytes = 256;

// What the check of a disk against a layout found: the layout, or the first
// check that failed. The numbers are the layouts' own numbering of their
// checks.
enum class LayoutCheck {
    Passed = 0,
    LeadSectorCount = 1,  // a track before the data area lists the wrong number of sectors
    LeadSectorId = 2,     // ... or begins with the wrong C, H or N
    DataSectorCount = 3,  // a track of the data area lists the wrong number of sectors
    DataCylinder = 4,     // ... or begins with the wrong C
    DataHead = 5,         // ... or H
    DataSizeCode = 6,     // ... or N
};

// The first sector ID that each track of a range must list, and how many
// sectors. C is (i + cylinderBias) >> 2 and H is (i >> headShift) & 1 for
// track index i.
struct TrackRule {
    enum class Kind {
        // Before the data area: a wrong count fails with LeadSectorCount, a
        // wrong C, H or N with LeadSectorId.
        Lead,
        // The data area: a wrong count fails with DataSectorCount, then C, H
        // and N with their own.
        Data,
    };
    Kind kind;
    int firstTrack;
    int lastTrack;
    // Only the track indices whose bit 1 is clear (4c and 4c + 1) are checked.
    bool onlyFileTracks;
    int sectors;
    int cylinderBias;
    int headShift;
    int n;
};

// A directory: sectors R 1 upwards, C 0, H 1, N 3, of one track index.
struct TitleDirectoryPlace {
    int set;    // the directory's number; in the 2HD layout also its track set
    int track;  // logical track 1 of its set
    int bytes;  // 2048 or 1024: sixteen entries per sector
};

inline constexpr int kMaxDirectoryBytes = 2048;

// The track index that holds logical track t of the files of directory `set`.
using TrackIndexOf = int (*)(int set, int logicalTrack);

struct TitleLayout {
    const char* name;          // "2HD" or "2DD"
    const char* announcement;  // the line d88title prints, Shift-JIS
    const TrackRule* rules;    // checked in this order, each range upwards
    int ruleCount;
    TitleDirectoryPlace directories[2];
    int directoryCount;
    TrackIndexOf trackIndexOf;
};

// In the order they are tried.
extern const TitleLayout kLayout2HD;
extern const TitleLayout kLayout2DD;
inline constexpr const TitleLayout* kTitleLayouts[] = {&kLayout2HD, &kLayout2DD};

// Checks the selected disk against the layout: Passed when it has the
// layout, else the first check that failed.
LayoutCheck checkLayout(DiskImage& image, const TitleLayout& layout);

// Selects the disk and returns the first layout it has, or null (a disk that
// cannot be selected, or not indexed for want of memory, has none). The disk
// stays selected; readFailed tells of a read error in any of the checks.
const TitleLayout* detectLayout(DiskImage& image, int disk);

using d88formats::SectorAddress;

// Where a sector of the files of directory `set` lies.
SectorAddress sectorAddress(const TitleLayout& layout, int set, TitleSector sector);

// The layout's row of the table of directory formats (directoryformat.h).
const d88formats::DirectoryFormat& layoutFormat(const TitleLayout& layout);

// Reads the directory into `buffer` (place.bytes); returns the bytes read,
// fewer where a sector is missing or short.
int readDirectory(DiskImage& image, const TitleDirectoryPlace& place, uint8_t* buffer);

}  // namespace d88title
