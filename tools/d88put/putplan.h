// What d88put writes, planned before anything is written: for each sector
// of the run or of the file's span, where its data lies in the image (as the
// reader locates it), which bytes of FILE go there and how many zero bytes
// follow them. A plan is made only when every sector is there, holds enough
// data and shares its data with no other sector of the plan, with the
// directory that names the file, nor with the image's structure (a disk's
// header, a record's header that any track's walk reaches); otherwise the
// refusal is reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diskimage.h"
#include "warning.h"

namespace d88put {

enum class Form {
    Sectors,  // a raw run from a track index and sector number, as the cut-out takes it
    File,     // a file of a directory format (directoryformat.h)
};

struct Target {
    Form form = Form::Sectors;
    int disk = 0;
    int track = 0;         // Sectors
    int sector = 0;        // Sectors
    std::string word;      // File: the formats of this word of the table...
    std::string mode;      // ...and of this MODE, where the word's formats have one
    std::string name;      // File: matched byte for byte (upper-cased as the format says)
    std::string fileName;  // FILE as given, for the messages
    // A first try of a NAME that may be tried again: no entry having it is not reported.
    bool quietWhenNameNotFound = false;
};

struct SectorWrite {
    int track;
    SectorId id;
    int64_t position;    // of the sector's data in the image file
    int64_t fileOffset;  // of the first byte of FILE written here
    int fileBytes;       // bytes of FILE written here
    int zeroBytes;       // zero bytes written after them

    int64_t length() const { return int64_t{fileBytes} + zeroBytes; }
    bool operator==(const SectorWrite& other) const;
};

// Sector data that the plan must not write into: the directory that names
// the file.
struct KeptSector {
    int track;
    int r;
    int64_t position;
    int64_t length;
};

struct Plan {
    std::vector<SectorWrite> writes;  // in the order of FILE
    std::vector<KeptSector> kept;
    // Refused because no entry has the name.
    bool nameNotFound = false;
};

// Status of planning: done, or refused with the reason reported through
// `console` (numbers in decimal, as the command line takes them), or no
// memory for the plan (told there too).
enum class PlanStatus { Planned, Refused, NoMemory };

// Plans the writes of a FILE of fileSize bytes. The image is open; the disk
// is selected here.
PlanStatus makePlan(DiskImage& image, const Target& target, int64_t fileSize, Plan* plan,
                    const d88tools::Console& console);

}  // namespace d88put
