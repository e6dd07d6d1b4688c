#include "d88dir.h"

#include <algorithm>
#include <cstring>

#include "directory.h"
#include "fileidentity.h"
#include "imageopening.h"
#include "messages.h"
#include "outputfile.h"
#include "sharedmessages.h"
#include "warning.h"

namespace d88dir {

namespace {

namespace shared = d88tools::messages;

using d88tools::Console;
using d88tools::Place;

using d88formats::DirectoryFormat;
using d88formats::FormatEntry;

// Static, as the tool has worked in fixed buffers from the start: a disk can
// hold no larger directory and the tool handles no larger file.
static_assert(kDirectoryBytes == d88formats::kMaxDirectoryBytes);
uint8_t directoryBuffer[kDirectoryBytes];
uint8_t dataBuffer[kDataBufferBytes];
char nameBuffer[kNameLength + 1];

// What a run needs besides the buffers: the image, where warnings go, and
// the image's identity, which no output may have.
struct Run {
    DiskImage& image;
    const Console& console;
    const d88tools::FileIdentity* imageIdentity;
};

Place sectorPlace(int disk, const char* file, const SectorAddress& sector) {
    return {.disk = disk, .file = file, .track = sector.track, .sector = sector.r};
}

// Sector k of the entry's span, from 0.
SectorAddress spanSector(const DirectoryFormat& format, const FormatEntry& entry, int k) {
    d88formats::SpanWalk walk = format.spanStart(entry);
    SectorAddress at = format.spanStep(&walk);
    for (int i = 0; i < k; ++i) {
        at = format.spanStep(&walk);
    }
    return at;
}

// Names the sector `stopped` at which a run read of `wanted` bytes stopped
// after `got` bytes, and how much of it the disk holds; the bytes after
// those are left zero.
void warnShortFile(const Run& run, int disk, const char* name, const SectorAddress& stopped,
                   int got, int wanted) {
    const int piece = std::min(kSectorSize, wanted - got);
    // The run read stops at a sector that is missing or short; which of the
    // two is told by reading it alone (its bytes are already in the buffer).
    const int held = run.image.readSector(stopped.track, stopped.c, stopped.h, stopped.r, kSizeCode,
                                          dataBuffer + got, piece);
    const Place place = sectorPlace(disk, name, stopped);
    if (held == 0) {
        d88tools::warn(run.console, place, shared::kSectorMissing, wanted - got);
    } else {
        d88tools::warn(run.console, place, shared::kSectorShort, held, piece, wanted - got - held);
    }
}

// Reads one entry's sectors and writes its file. False only when a file that
// should have been written was not. The sectors are read as d88dir has
// always read them, in one run read through the reader's sector range, which
// takes the sectors of the span in their order.
bool extractFile(const Run& run, const DirectoryFormat& format, const FormatEntry& entry, int disk,
                 const char* name, int size) {
    if (size <= 0) {
        return true;
    }
    const Place file{.disk = disk, .file = name};
    if (!d88tools::nameStaysInCurrentDirectory(name)) {
        d88tools::warnOutput(run.console, file, d88tools::OutputStatus::NameHasSlash);
        return false;
    }
    const int wanted = std::min(size, kDataBufferBytes);
    if (wanted < size) {
        d88tools::warn(run.console, file, kFileTooLarge, size, wanted);
    }
    const SectorAddress first = spanSector(format, entry, 0);
    std::memset(dataBuffer, 0, static_cast<size_t>(wanted));
    const int got = run.image.readSectors(first.track, first.c, first.h, first.r, kSizeCode,
                                          dataBuffer, wanted);
    if (got == 0) {
        d88tools::warn(run.console, sectorPlace(disk, name, first), "%s", kFirstSectorUnreadable);
        return true;
    }
    if (got < wanted) {
        warnShortFile(run, disk, name, spanSector(format, entry, got / kSectorSize), got, wanted);
    }
    const d88tools::OutputStatus written = d88tools::writeDiskNameFile(
        name, dataBuffer, static_cast<size_t>(wanted), run.imageIdentity, "d88dir");
    if (written != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(run.console, file, written);
        return false;
    }
    return true;
}

enum class DiskResult { AllWritten, FileNotWritten, NoMemory };

// Lists and extracts one disk's directory: the format's one directory and
// its entries, each with the first sector of its span.
DiskResult extractDisk(const Run& run, int disk, const DirectoryFormat& format) {
    std::memset(directoryBuffer, 0, sizeof directoryBuffer);
    const int got = format.readDirectory(run.image, 0, directoryBuffer);
    if (run.image.outOfMemory()) {
        return DiskResult::NoMemory;
    }
    if (got < format.directoryBytes(0)) {
        const SectorAddress stopped = format.directorySector(0, got / format.sectorSize);
        d88tools::warn(run.console, sectorPlace(disk, nullptr, stopped), shared::kDirectoryShort,
                       got, format.directoryBytes(0));
    }
    DiskResult result = DiskResult::AllWritten;
    const int entries = DirectoryFormat::entryCount(directoryBuffer, got);
    for (int j = 0; j < entries; ++j) {
        const FormatEntry entry = DirectoryFormat::entryAt(directoryBuffer, 0, j);
        format.entryName(entry, nameBuffer);
        const int size = format.fileBytes(entry);
        const SectorAddress start = spanSector(format, entry, 0);
        std::fprintf(run.console.out, "%-12s  TRACK:%02x SECTOR:%02x SIZE:%04x\n", nameBuffer,
                     static_cast<unsigned>(start.track), static_cast<unsigned>(start.r),
                     static_cast<unsigned>(size));
        if (!extractFile(run, format, entry, disk, nameBuffer, size)) {
            result = DiskResult::FileNotWritten;
        }
    }
    return result;
}

int runDisks(DirectorySector variant, int argc, char** argv, DiskImage& image,
             const Console& console) {
    const bool fixed = variant == DirectorySector::FixedAtTwo;
    if (fixed ? argc != 2 : argc < 3) {
        const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
        std::fprintf(console.err, fixed ? "Usage: %s [d88file]\n" : "Usage: %s [d88file] [0~2]\n",
                     program);
        return 1;
    }
    const d88tools::ImageOpenWords words{kOpenFailed, d88tools::ImageOpenWords::Form::PlainOnError};
    d88tools::ImageFile file;
    if (!d88tools::openImage(image, argv[1], words, console, &file)) {
        return 1;
    }
    const Run run{image, console, file.identityOrNull()};
    // A read error ends the chain of disks; the disk that could not be read
    // is the one after the last found.
    const bool chainCut = file.diskChainCut;
    bool failed = false;
    const int count = image.diskCount();
    for (int disk = 0; disk < count; ++disk) {
        image.selectDisk(disk);
        image.setSectorRange(1, kSectorsPerTrack);
        const DirectoryFormat* format = directoryFormatForMode('0');
        if (!fixed) {
            const char mode = argv[2][0];
            // The byte is printed as a signed 8-bit value whatever char is here.
            std::fprintf(console.out, "%x\n",
                         static_cast<unsigned>(static_cast<int>(static_cast<int8_t>(mode))));
            format = directoryFormatForMode(mode);
            if (format == nullptr) {
                return -1;
            }
        }
        const DiskResult result = extractDisk(run, disk, *format);
        if (result == DiskResult::NoMemory) {
            d88tools::warn(console, {.disk = disk}, "%s", shared::kNoMemory);
            return 1;
        }
        if (d88tools::toldReadError(image, console, {.disk = disk})) {
            failed = true;
        }
        failed = failed || result == DiskResult::FileNotWritten;
    }
    if (chainCut) {
        d88tools::warn(console, {.disk = count}, "%s", shared::kReadError);
        failed = true;
    }
    return failed ? 1 : 0;
}

}  // namespace

int runTool(DirectorySector variant, int argc, char** argv, DiskImage& image, std::FILE* out,
            std::FILE* err) {
    // Track and sector numbers in warnings are written as the listing writes them.
    const Console console{out, err, d88tools::Numbers::Hexadecimal};
    int status = runDisks(variant, argc, argv, image, console);
    if (!d88tools::finishStandardOutput(console) && status == 0) {
        status = 1;
    }
    return status;
}

}  // namespace d88dir
