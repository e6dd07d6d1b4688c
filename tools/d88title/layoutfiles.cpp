#include "layoutfiles.h"

#include <cstring>

#include "outputfile.h"
#include "sharedmessages.h"
#include "titleentry.h"
#include "warning.h"

namespace d88title {

namespace {

namespace shared = d88tools::messages;

using d88tools::Place;

// Writes one entry's sectors, 1024 bytes for each counted sector whether or
// not the disk delivers it. False when the file was refused or not written.
bool extractEntry(DiskImage& image, const LayoutDirectory& directory,
                  const TitleDirectoryEntry& entry, const char* name, const LayoutOutput& output) {
    d88tools::OutputFile file;
    const d88tools::OutputStatus created =
        file.createForDiskName(name, output.imageIdentity, "d88title");
    if (created != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(output.console, {.file = name}, created);
        return false;
    }
    uint8_t sector[kSectorSize];
    TitleSector at = firstSectorOf(entry);
    const int count = entrySectorCount(entry);
    for (int k = 0; k < count; ++k, at = sectorAfter(at)) {
        const TitleSectorAddress address = sectorAddress(*directory.layout, directory.set, at);
        const int track = address.track;
        const int r = address.r;
        // Cleared every time, so that a missing or short sector can never
        // carry bytes of the sector before it into the file.
        std::memset(sector, 0, sizeof sector);
        const int got =
            image.readSector(track, address.c, address.h, r, kSizeCode, sector, kSectorSize);
        const Place place{.file = name, .track = track, .sector = r};
        if (got == 0) {
            d88tools::warn(output.console, place, shared::kSectorMissing, kSectorSize);
        } else if (got < kSectorSize) {
            d88tools::warn(output.console, place, shared::kSectorShort, got, kSectorSize,
                           kSectorSize - got);
        }
        file.write(sector, sizeof sector);
    }
    const d88tools::OutputStatus written = file.finish();
    if (written != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(output.console, {.file = name}, written);
        return false;
    }
    return true;
}

}  // namespace

int extractDirectory(DiskImage& image, const LayoutDirectory& directory, const char* filter,
                     const LayoutOutput& output) {
    uint8_t entries[kMaxDirectoryBytes] = {};
    const int got =
        readDirectory(image, {directory.set, directory.track, directory.bytes}, entries);
    if (got < directory.bytes) {
        const Place place{
            .directory = directory.set, .track = directory.track, .sector = 1 + got / kSectorSize};
        d88tools::warn(output.console, place, shared::kDirectoryShort, got, directory.bytes);
    }
    const int entryCount = d88formats::entriesBeforeEndMark<TitleDirectoryEntry>(entries, got);
    int notWritten = 0;
    for (int i = 0; i < entryCount; ++i) {
        const TitleDirectoryEntry entry = d88formats::entryAt<TitleDirectoryEntry>(entries, i);
        char name[kNameLength + 1];
        entryName(entry, name);
        if (filterSelects(filter, name) && !extractEntry(image, directory, entry, name, output)) {
            ++notWritten;
        }
    }
    return notWritten;
}

LayoutOutput::LayoutOutput(DiskImage& image, std::FILE* out, std::FILE* err)
    : console{out, err, d88tools::Numbers::Decimal},
      imageIdentity(image.fileIdentity(&identity) ? &identity : nullptr) {}

}  // namespace d88title
