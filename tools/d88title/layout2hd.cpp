/*
 * Recognises the 2HD layout by the sector IDs on disk 0 and extracts two interleaved track sets,
 * each with its own directory. checkTracks2HD returns 0 or the code of the first failed check. On
 * a match, both sets share one LayoutOutput, and their counts of unwritten files are summed.
 */
#include "layoutfiles.h"
#include "layouts.h"
#include "titlemessages.h"

namespace d88title {

namespace {

constexpr int kLastCheckedTrack = 153;
constexpr int kDirectoryBytes = 2048;

// Set j holds logical track t at track index j + 2t.
int trackIndex2HD(int set, int logicalTrack) {
    // Set 0 takes the even indices and set 1 the odd ones. Set 1's logical track 1 is index 3, and
    // (1 + 2) / 2 & 1 = 1 gives head 1, so in either set logical track t lies at head t & 1.
    return set + 2 * logicalTrack;
}

int checkTracks2HD(DiskImage& image) {
    SectorId first{};
    for (int i = 0; i <= 1; ++i) {
        if (listFirstSector(image, i, &first) != kSixteenSectorListing) {
            return 1;
        }
        if (first.c != 0 || first.h != i || first.n != 1) {
            return 2;
        }
    }
    for (int i = 2; i <= kLastCheckedTrack; ++i) {
        if (listFirstSector(image, i, &first) != kFiveSectorListing) {
            return 3;
        }
        // Cylinder i / 4 and head (i / 2) & 1. For example, index 6 is cylinder 1, head 1.
        if (first.c != i / 4) {
            return 4;
        }
        if (first.h != ((i / 2) & 1)) {
            return 5;
        }
        if (first.n != 3) {
            return 6;
        }
    }
    return 0;
}

}  // namespace

LayoutResult extract2HD(DiskImage& image, const char* filter, std::FILE* out, std::FILE* err) {
    image.selectDisk(0);
    const int code = checkTracks2HD(image);
    if (code != 0) {
        return {code, 0};
    }
    std::fputs(kAnnounce2HD, out);
    const LayoutOutput output(image, out, err);
    int notWritten = 0;
    for (int set = 0; set <= 1; ++set) {
        // Each directory is logical track 1 of its set.
        const LayoutDirectory directory{set, trackIndex2HD(set, 1), kDirectoryBytes, trackIndex2HD};
        // Set 1 is processed even when files of set 0 were not written.
        notWritten += extractDirectory(image, directory, filter, output);
    }
    return {0, notWritten};
}

}  // namespace d88title
