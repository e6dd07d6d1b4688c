#include "titlelayouts.h"

#include <cstring>
#include <iterator>

#include "directoryformat.h"
#include "layoutannouncements.h"

namespace d88title {

namespace {

using Kind = TrackRule::Kind;

// Track indices 0 and 1 of 16 sectors, then 2 to 153 of 5; C i / 4 and H
// (i / 2) & 1, so that two interleaved track sets carry the same IDs.
constexpr TrackRule kRules2HD[] = {
    {.kind = Kind::Lead,
     .firstTrack = 0,
     .lastTrack = 1,
     .onlyFileTracks = false,
     .sectors = 16,
     .cylinderBias = 0,
     .headShift = 0,
     .n = 1},
    {.kind = Kind::Data,
     .firstTrack = 2,
     .lastTrack = 153,
     .onlyFileTracks = false,
     .sectors = 5,
     .cylinderBias = 0,
     .headShift = 1,
     .n = 3},
};

// Track index 0 of 16 sectors, track index 1 the directory's, then C
// (i + 2) >> 2 and H i & 1; from 78 on only the two track indices of each
// cylinder that hold files are checked.
constexpr TrackRule kRules2DD[] = {
    {.kind = Kind::Lead,
     .firstTrack = 0,
     .lastTrack = 0,
     .onlyFileTracks = false,
     .sectors = 16,
     .cylinderBias = 2,
     .headShift = 0,
     .n = 1},
    {.kind = Kind::Lead,
     .firstTrack = 1,
     .lastTrack = 1,
     .onlyFileTracks = false,
     .sectors = 5,
     .cylinderBias = 2,
     .headShift = 0,
     .n = 3},
    {.kind = Kind::Data,
     .firstTrack = 2,
     .lastTrack = 77,
     .onlyFileTracks = false,
     .sectors = 5,
     .cylinderBias = 2,
     .headShift = 0,
     .n = 3},
    {.kind = Kind::Data,
     .firstTrack = 78,
     .lastTrack = 157,
     .onlyFileTracks = true,
     .sectors = 5,
     .cylinderBias = 2,
     .headShift = 0,
     .n = 3},
};

// Set j holds logical track t at track index j + 2t.
int trackIndex2HD(int set, int logicalTrack) {
    return set + 2 * logicalTrack;
}

// Cylinder c takes track indices 4c (head 0) and 4c + 1 (head 1).
int trackIndex2DD(int, int logicalTrack) {
    return (logicalTrack >> 1) * 4 + (logicalTrack & 1);
}

// The first check of the rule that track i fails, or Passed.
LayoutCheck checkTrack(DiskImage& image, const TrackRule& rule, int i) {
    uint8_t listing[kListingBytes];
    const int bytes = image.listSectorIds(i, listing, kListingBytes);
    const bool lead = rule.kind == Kind::Lead;
    if (bytes != rule.sectors * static_cast<int>(sizeof(SectorId))) {
        return lead ? LayoutCheck::LeadSectorCount : LayoutCheck::DataSectorCount;
    }
    SectorId first;
    std::memcpy(&first, listing, sizeof first);
    const int c = (i + rule.cylinderBias) >> 2;
    const int h = (i >> rule.headShift) & 1;
    if (lead) {
        return first.c == c && first.h == h && first.n == rule.n ? LayoutCheck::Passed
                                                                 : LayoutCheck::LeadSectorId;
    }
    if (first.c != c) {
        return LayoutCheck::DataCylinder;
    }
    if (first.h != h) {
        return LayoutCheck::DataHead;
    }
    return first.n == rule.n ? LayoutCheck::Passed : LayoutCheck::DataSizeCode;
}

}  // namespace

const TitleLayout kLayout2HD = {
    .name = "2HD",
    .announcement = kAnnounce2HD,
    .rules = kRules2HD,
    .ruleCount = static_cast<int>(std::size(kRules2HD)),
    .directories = {{.set = 0, .track = 2, .bytes = 2048}, {.set = 1, .track = 3, .bytes = 2048}},
    .directoryCount = 2,
    .trackIndexOf = trackIndex2HD,
};

const TitleLayout kLayout2DD = {
    .name = "2DD",
    .announcement = kAnnounce2DD,
    .rules = kRules2DD,
    .ruleCount = static_cast<int>(std::size(kRules2DD)),
    .directories = {{.set = 0, .track = 1, .bytes = 1024}},
    .directoryCount = 1,
    .trackIndexOf = trackIndex2DD,
};

LayoutCheck checkLayout(DiskImage& image, const TitleLayout& layout) {
    for (int k = 0; k < layout.ruleCount; ++k) {
        const TrackRule& rule = layout.rules[k];
        for (int i = rule.firstTrack; i <= rule.lastTrack; ++i) {
            if (rule.onlyFileTracks && (i & 2) != 0) {
                continue;
            }
            const LayoutCheck check = checkTrack(image, rule, i);
            if (check != LayoutCheck::Passed) {
                return check;
            }
        }
    }
    return LayoutCheck::Passed;
}

const TitleLayout* detectLayout(DiskImage& image, int disk) {
    // Selected once for all the checks, so that a read error that any of
    // them met is still told by readFailed afterwards.
    if (!image.selectDisk(disk)) {
        return nullptr;
    }
    for (const TitleLayout* layout : kTitleLayouts) {
        if (checkLayout(image, *layout) == LayoutCheck::Passed) {
            return layout;
        }
        // Without the memory for the index no track lists a sector: no
        // further check can pass, and none need try to build it again.
        if (image.outOfMemory()) {
            return nullptr;
        }
    }
    return nullptr;
}

SectorAddress sectorAddress(const TitleLayout& layout, int set, TitleSector sector) {
    return {layout.trackIndexOf(set, sector.logicalTrack), sector.logicalTrack >> 1,
            sector.logicalTrack & 1, sector.r};
}

int readDirectory(DiskImage& image, const TitleDirectoryPlace& place, uint8_t* buffer) {
    return image.readSectors(place.track, 0, 1, 1, kSizeCode, buffer, place.bytes);
}

}  // namespace d88title

namespace d88title {

namespace {

using d88formats::EntryDescription;
using d88formats::EntryWording;
using d88formats::FormatEntry;
using d88formats::NameCase;
using d88formats::SpanWalk;
using d88formats::WithoutFormat;

TitleDirectoryEntry titleEntry(const FormatEntry& entry) {
    return d88formats::entryAs<TitleDirectoryEntry>(entry);
}

// The buffers of the interface take its names and directories.
static_assert(kNameLength <= d88formats::kMaxNameLength);
static_assert(kMaxDirectoryBytes <= d88formats::kMaxDirectoryBytes);

// A game-disk layout; d88put's "title", which tries the layouts in the
// table's order.
class LayoutFormat final : public d88formats::DirectoryFormat {
  public:
    constexpr LayoutFormat(const char* name, const TitleLayout& layout)
        : DirectoryFormat(name, "title", 3, nullptr, NameCase::UpperOneByteLetters,
                          WithoutFormat::UnknownLayout, kSizeCode, kSectorSize,
                          layout.directoryCount),
          layout_(layout) {}

    bool detect(DiskImage& image) const override {
        return checkLayout(image, layout_) == LayoutCheck::Passed;
    }

    int directorySectorCount(int directory) const override {
        return layout_.directories[directory].bytes / kSectorSize;
    }
    // R 1 upwards, C 0, H 1, of the directory's track index.
    SectorAddress directorySector(int directory, int k) const override {
        return {layout_.directories[directory].track, 0, 1, 1 + k};
    }
    int readDirectory(DiskImage& image, int directory, uint8_t* buffer) const override {
        return d88title::readDirectory(image, layout_.directories[directory], buffer);
    }

    void entryName(const FormatEntry& entry, char* name) const override {
        d88title::entryName(titleEntry(entry), name);
    }
    int spanSectorCount(const FormatEntry& entry) const override {
        return entrySectorCount(titleEntry(entry));
    }
    // Logical tracks and R of the directory's set.
    SpanWalk spanStart(const FormatEntry& entry) const override {
        const TitleSector first = firstSectorOf(titleEntry(entry));
        return {layout_.directories[entry.directory].set, first.logicalTrack, first.r};
    }
    SectorAddress spanStep(SpanWalk* walk) const override {
        const TitleSector at{walk->track, walk->sector};
        const TitleSector next = sectorAfter(at);
        walk->track = next.logicalTrack;
        walk->sector = next.r;
        return sectorAddress(layout_, walk->directory, at);
    }

    EntryDescription describe(const FormatEntry& entry) const override {
        const TitleDirectoryEntry bytes = titleEntry(entry);
        return {EntryWording::LogicalTrackSectors,
                {entry.directory, entry.index, bytes.startTrack, bytes.startSector, bytes.endTrack,
                 bytes.endSector}};
    }

  private:
    const TitleLayout& layout_;
};

const LayoutFormat kFormat2HD("2HD layout", kLayout2HD);
const LayoutFormat kFormat2DD("2DD layout", kLayout2DD);

}  // namespace

const d88formats::DirectoryFormat& layoutFormat(const TitleLayout& layout) {
    return &layout == &kLayout2HD ? static_cast<const d88formats::DirectoryFormat&>(kFormat2HD)
                                  : kFormat2DD;
}

}  // namespace d88title

namespace d88formats {

const DirectoryFormat& layout2HDFormat() {
    return d88title::kFormat2HD;
}
const DirectoryFormat& layout2DDFormat() {
    return d88title::kFormat2DD;
}

}  // namespace d88formats
