#include "titlelayouts.h"

#include <cstring>
#include <iterator>

#include "layoutannouncements.h"

namespace d88title {

namespace {

using Kind = TrackRule::Kind;

// Track indices 0 and 1 of 16 sectors, then 2 to 153 of 5; C i / 4 and H
// (i / 2) & 1, so that two interleaved track sets carry the same IDs.
constexpr TrackRule kRules2HD[] = {
    {Kind::Lead, 0, 1, false, 16, 0, 0, 1},
    {Kind::Data, 2, 153, false, 5, 0, 1, 3},
};

// Track index 0 of 16 sectors, track index 1 the directory's, then C
// (i + 2) >> 2 and H i & 1; from 78 on only the two track indices of each
// cylinder that hold files are checked.
constexpr TrackRule kRules2DD[] = {
    {Kind::Lead, 0, 0, false, 16, 2, 0, 1},
    {Kind::Lead, 1, 1, false, 5, 2, 0, 3},
    {Kind::Data, 2, 77, false, 5, 2, 0, 3},
    {Kind::Data, 78, 157, true, 5, 2, 0, 3},
};

// Set j holds logical track t at track index j + 2t.
int trackIndex2HD(int set, int logicalTrack) {
    return set + 2 * logicalTrack;
}

// Cylinder c takes track indices 4c (head 0) and 4c + 1 (head 1).
int trackIndex2DD(int, int logicalTrack) {
    return (logicalTrack >> 1) * 4 + (logicalTrack & 1);
}

// The code of the first check of the rule that track i fails, or 0.
int checkTrack(DiskImage& image, const TrackRule& rule, int i) {
    uint8_t listing[kListingBytes];
    const int bytes = image.listSectorIds(i, listing, kListingBytes);
    const bool lead = rule.kind == Kind::Lead;
    if (bytes != rule.sectors * static_cast<int>(sizeof(SectorId))) {
        return lead ? 1 : 3;
    }
    SectorId first;
    std::memcpy(&first, listing, sizeof first);
    const int c = (i + rule.cylinderBias) >> 2;
    const int h = (i >> rule.headShift) & 1;
    if (lead) {
        return first.c == c && first.h == h && first.n == rule.n ? 0 : 2;
    }
    if (first.c != c) {
        return 4;
    }
    if (first.h != h) {
        return 5;
    }
    return first.n == rule.n ? 0 : 6;
}

}  // namespace

const TitleLayout kLayout2HD = {
    "2HD",
    kAnnounce2HD,
    kRules2HD,
    static_cast<int>(std::size(kRules2HD)),
    {{0, 2, 2048}, {1, 3, 2048}},
    2,
    trackIndex2HD,
};

const TitleLayout kLayout2DD = {
    "2DD", kAnnounce2DD,  kRules2DD, static_cast<int>(std::size(kRules2DD)), {{0, 1, 1024}},
    1,     trackIndex2DD,
};

int checkLayout(DiskImage& image, const TitleLayout& layout) {
    for (int k = 0; k < layout.ruleCount; ++k) {
        const TrackRule& rule = layout.rules[k];
        for (int i = rule.firstTrack; i <= rule.lastTrack; ++i) {
            if (rule.onlyFileTracks && (i & 2) != 0) {
                continue;
            }
            const int code = checkTrack(image, rule, i);
            if (code != 0) {
                return code;
            }
        }
    }
    return 0;
}

const TitleLayout* detectLayout(DiskImage& image, int disk) {
    // Selected once for all the checks, so that a read error that any of
    // them met is still told by readFailed afterwards.
    if (!image.selectDisk(disk)) {
        return nullptr;
    }
    for (const TitleLayout* layout : kTitleLayouts) {
        if (checkLayout(image, *layout) == 0) {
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

TitleSectorAddress sectorAddress(const TitleLayout& layout, int set, TitleSector sector) {
    return {layout.trackIndexOf(set, sector.logicalTrack), sector.logicalTrack >> 1,
            sector.logicalTrack & 1, sector.r};
}

int readDirectory(DiskImage& image, const TitleDirectoryPlace& place, uint8_t* buffer) {
    return image.readSectors(place.track, 0, 1, 1, kSizeCode, buffer, place.bytes);
}

}  // namespace d88title
