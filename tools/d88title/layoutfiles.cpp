/*
 * Writes the files named by one directory of a layout. extractDirectory reads the raw directory
 * bytes through the format, warns when fewer than the full size arrive, and then takes each
 * entry's name. It passes each entry that the filter selects to extractEntry, which creates the
 * file and walks the entry's sector span. LayoutOutput must be built first: it supplies the
 * console for warnings and the image identity that file creation receives.
 */
#include "layoutfiles.h"

#include <cstring>

#include "outputfile.h"
#include "sharedmessages.h"
#include "titleentry.h"
#include "warning.h"

namespace d88title {

namespace {

namespace shared = d88tools::messages;

using d88formats::DirectoryFormat;
using d88formats::FormatEntry;
using d88tools::Place;

// Writes one entry's sectors, 1024 bytes for each counted sector whether or
// not the disk delivers it. False when the file was refused or not written.
bool extractEntry(DiskImage& image, const DirectoryFormat& format, const FormatEntry& entry,
                  const char* name, const LayoutOutput& output) {
    d88tools::OutputFile file;
    const d88tools::OutputStatus created =
        file.createForDiskName(name, output.imageIdentity, "d88title");
    if (created != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(output.console, {.file = name}, created);
        return false;
    }
    uint8_t sector[kSectorSize];
    // spanStart gives the walk state. spanStep below advances it once per counted sector and
    // yields that sector's address.
    d88formats::SpanWalk span = format.spanStart(entry);
    const int count = format.spanSectorCount(entry);
    for (int k = 0; k < count; ++k) {
        const SectorAddress address = format.spanStep(&span);
        const int track = address.track;
        const int r = address.r;
        // Cleared every time, so that a missing or short sector can never
        // carry bytes of the sector before it into the file.
        std::memset(sector, 0, sizeof sector);
        // got is the number of bytes the disk delivered, from 0 up to kSectorSize.
        const int got =
            image.readSector(track, address.c, address.h, r, format.sizeCode, sector, kSectorSize);
        const Place place{.file = name, .track = track, .sector = r};
        // A missing sector is reported as missing and a short one with its shortfall. The full
        // cleared sector is written in either case.
        if (got == 0) {
            d88tools::warn(output.console, place, shared::kSectorMissing, kSectorSize);
        } else if (got < kSectorSize) {
            d88tools::warn(output.console, place, shared::kSectorShort, got, kSectorSize,
                           kSectorSize - got);
        }
        file.write(sector, sizeof sector);
    }
    // finish alone decides success, so a file whose creation succeeded can still be counted as not
    // written.
    const d88tools::OutputStatus written = file.finish();
    if (written != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(output.console, {.file = name}, written);
        return false;
    }
    return true;
}

}  // namespace

int extractDirectory(DiskImage& image, const DirectoryFormat& format, int directory,
                     const char* filter, const LayoutOutput& output) {
    // Zeroed so that bytes past what readDirectory delivered never hold stale stack data.
    uint8_t entries[d88formats::kMaxDirectoryBytes] = {};
    const int got = format.readDirectory(image, directory, entries);
    const int bytes = format.directoryBytes(directory);
    if (got < bytes) {
        // got / sectorSize is the index of the sector where reading stopped. For example, 512
        // bytes of 256-byte sectors points at sector index 2.
        const SectorAddress stopped = format.directorySector(directory, got / format.sectorSize);
        const Place place{.directory = directory, .track = stopped.track, .sector = stopped.r};
        d88tools::warn(output.console, place, shared::kDirectoryShort, got, bytes);
    }
    // Counts entries only within the got bytes, so a short directory yields fewer entries rather
    // than zeroed ones.
    const int entryCount = DirectoryFormat::entryCount(entries, got);
    int notWritten = 0;
    for (int i = 0; i < entryCount; ++i) {
        const FormatEntry entry = DirectoryFormat::entryAt(entries, directory, i);
        char name[d88formats::kMaxNameLength + 1];
        format.entryName(entry, name);
        // Short-circuit: an entry the filter rejects is never written and never counted.
        if (filterSelects(filter, name) && !extractEntry(image, format, entry, name, output)) {
            ++notWritten;
        }
    }
    return notWritten;
}

// Relies on identity being declared before imageIdentity. fileIdentity fills identity, and
// imageIdentity points at it only when that call succeeds.
LayoutOutput::LayoutOutput(DiskImage& image, std::FILE* out, std::FILE* err)
    : console{out, err, d88tools::Numbers::Decimal},
      imageIdentity(image.fileIdentity(&identity) ? &identity : nullptr) {}

}  // namespace d88title
