/*
 * Reads the directory tools' directory, decodes its 16-byte entries and maps their logical sectors
 * to track addresses. DirectoryToolsFormat wraps these free functions as a DirectoryFormat, and
 * three const instances exist, with the directory at sector 2, 5 or 7. Its methods copy a
 * FormatEntry's bytes into a DirectoryEntry and pass it on to the free functions.
 * directoryFormatForMode and the three d88formats accessors hand out those same three objects.
 */
#include "directory.h"

#include <cstring>

#include "d88format.h"
#include "directoryformat.h"

namespace d88dir {

int readDirectory(DiskImage& image, int directorySector, uint8_t* buffer) {
    // Setting the range 1 to 9 lets a read continue past R 9 into R 1 of track index 1. From
    // sector 7, the six sectors read are 7, 8 and 9 of track 0, then 1, 2 and 3 of track index 1.
    image.setSectorRange(1, kSectorsPerTrack);
    return image.readSectors(0, 0, 0, directorySector, kSizeCode, buffer, kDirectoryBytes);
}

void entryName(const DirectoryEntry& entry, char* name) {
    int length = 0;
    while (length < kNameLength) {
        const uint8_t byte = entry.name[length];
        // A name of eight bytes without a space, 0xFF or 0x00 copies all eight, so name needs nine
        // bytes to fit the terminator.
        if (byte == ' ' || byte == kEndMark || byte == 0) {
            break;
        }
        name[length++] = static_cast<char>(byte);
    }
    name[length] = '\0';
}

int entryStartSector(const DirectoryEntry& entry) {
    return d88::le16(entry.startSector);
}

int entrySectorCount(const DirectoryEntry& entry) {
    // Start 10 and end 12 give 3 sectors; start 10 and end 9 give 0.
    return d88::le16(entry.endSector) - d88::le16(entry.startSector) + 1;
}

int entryFileSize(const DirectoryEntry& entry) {
    return entrySectorCount(entry) * kSectorSize;
}

}  // namespace d88dir

namespace d88dir {

namespace {

using d88formats::EntryDescription;
using d88formats::EntryWording;
using d88formats::FormatEntry;
using d88formats::NameCase;
using d88formats::SpanWalk;
using d88formats::WithoutFormat;

DirectoryEntry directoryEntry(const FormatEntry& entry) {
    return d88formats::entryAs<DirectoryEntry>(entry);
}

// The buffers of the interface take its names and directory.
static_assert(kNameLength <= d88formats::kMaxNameLength);
static_assert(kDirectoryBytes <= d88formats::kMaxDirectoryBytes);

// The directory at one of its three places; d88put's "dir MODE".
class DirectoryToolsFormat final : public d88formats::DirectoryFormat {
  public:
    // The constexpr constructor lets the three instances below be initialized at compile time.
    // Each has one directory of 512-byte sectors with size code kSizeCode.
    constexpr DirectoryToolsFormat(const char* name, const char* mode, int directorySector)
        : DirectoryFormat(name, "dir", 4, mode, NameCase::AsGiven, WithoutFormat::NoEntries,
                          kSizeCode, kSectorSize, 1),
          directorySector_(directorySector) {}

    // Nothing on a disk says where its directory starts: a disk has it where
    // its first sector is there whole, as a read of the directory needs it.
    bool detect(DiskImage& image) const override {
        // Only the first directory sector has to be present whole; the other five may be missing
        // or short.
        uint8_t sector[kSectorSize];
        const SectorAddress first = directorySector(0, 0);
        return image.readSector(first.track, first.c, first.h, first.r, kSizeCode, sector,
                                kSectorSize) == kSectorSize;
    }

    int directorySectorCount(int) const override { return kDirectoryBytes / kSectorSize; }
    // Logical sectors from directorySector - 1 on.
    SectorAddress directorySector(int, int k) const override {
        // directorySector_ counts R from 1, while logical sectors count from 0. For mode 2 and k =
        // 3, logical 9 is track index 1 (c 0, h 1), R 1.
        return logicalSector(directorySector_ - 1 + k);
    }
    int readDirectory(DiskImage& image, int, uint8_t* buffer) const override {
        // The directory index is ignored, because this format has a single directory.
        return d88dir::readDirectory(image, directorySector_, buffer);
    }

    void entryName(const FormatEntry& entry, char* name) const override {
        d88dir::entryName(directoryEntry(entry), name);
    }
    int spanSectorCount(const FormatEntry& entry) const override {
        return entrySectorCount(directoryEntry(entry));
    }
    // Logical sectors upwards from the start.
    SpanWalk spanStart(const FormatEntry& entry) const override {
        // The walk keeps the logical sector number in its sector field and leaves track at 0
        // unused.
        return {entry.directory, 0, entryStartSector(directoryEntry(entry))};
    }
    // The post-increment returns the current sector's address and leaves the walk on the next one.
    SectorAddress spanStep(SpanWalk* walk) const override { return logicalSector(walk->sector++); }

    EntryDescription describe(const FormatEntry& entry) const override {
        const DirectoryEntry bytes = directoryEntry(entry);
        // Only three of the six numbers are given; the rest are zero-initialized.
        return {EntryWording::LogicalSectors,
                {entry.index, entryStartSector(bytes), d88::le16(bytes.endSector)}};
    }

  private:
    int directorySector_;
};

// Mode '0' reads from sector 2, '1' from sector 5 and '2' from sector 7.
const DirectoryToolsFormat kMode0("dir mode 0", "0", 2);
const DirectoryToolsFormat kMode1("dir mode 1", "1", 5);
const DirectoryToolsFormat kMode2("dir mode 2", "2", 7);

}  // namespace

const d88formats::DirectoryFormat* directoryFormatForMode(char mode) {
    switch (mode) {
        case '0':
            return &kMode0;
        case '1':
            return &kMode1;
        case '2':
            return &kMode2;
        default:
            return nullptr;
    }
}

}  // namespace d88dir

namespace d88formats {

// These return the same objects as directoryFormatForMode, so code that compares rows by address
// finds them equal.
const DirectoryFormat& directoryMode0Format() {
    return d88dir::kMode0;
}
const DirectoryFormat& directoryMode1Format() {
    return d88dir::kMode1;
}
const DirectoryFormat& directoryMode2Format() {
    return d88dir::kMode2;
}

}  // namespace d88formats
