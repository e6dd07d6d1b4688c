/*
 * Recognises the 2DD game-disk layout by the sector IDs on disk 0 and, when it matches, extracts
 * its single directory. checkTracks2DD returns 0 on a match, or a code from 1 to 6 that names the
 * first check that failed. extract2DD selects disk 0 before checking and prints nothing when the
 * check fails. On a match it announces the layout and hands extractDirectory the directory on
 * track index 1, together with trackIndex2DD, which places each logical track.
 */
#include "layoutfiles.h"
#include "layouts.h"
#include "titlemessages.h"

namespace d88title {

namespace {

constexpr int kLastCheckedTrack = 157;
// From here on only the two track indices of each cylinder that hold files
// are checked.
constexpr int kFirstSparseTrack = 78;
constexpr int kDirectoryTrack = 1;
constexpr int kDirectoryBytes = 1024;

// Cylinder c takes track indices 4c (head 0) and 4c + 1 (head 1).
int trackIndex2DD(int, int logicalTrack) {
    // Logical track 5 gives 2 * 4 + 1 = 9, which is cylinder 2, head 1, matching the cylinder
    // check below: (9 + 2) >> 2 = 2.
    return (logicalTrack >> 1) * 4 + (logicalTrack & 1);
}

int checkTracks2DD(DiskImage& image) {
    SectorId first{};
    if (listFirstSector(image, 0, &first) != kSixteenSectorListing) {
        return 1;
    }
    // Track index 0 must open with C 0, H 0 and size code 1. Track index 1 must open with C 0, H 1
    // and size code 3.
    if (first.c != 0 || first.h != 0 || first.n != 1) {
        return 2;
    }
    if (listFirstSector(image, kDirectoryTrack, &first) != kFiveSectorListing) {
        return 1;
    }
    if (first.c != 0 || first.h != 1 || first.n != 3) {
        return 2;
    }
    for (int i = 2; i <= kLastCheckedTrack; ++i) {
        // Bit 1 of the index marks 4c + 2 and 4c + 3, the two indices of a cylinder that hold no
        // files. So 78, 79, 82, 83 and so on are skipped, while 80 and 81 are still checked.
        if (i >= kFirstSparseTrack && (i & 2) != 0) {
            continue;
        }
        if (listFirstSector(image, i, &first) != kFiveSectorListing) {
            return 3;
        }
        // Index i belongs to cylinder (i + 2) >> 2. For example, i = 6 gives 8 >> 2 = 2, which is
        // 4c for c = 2.
        if (first.c != (i + 2) >> 2) {
            return 4;
        }
        if (first.h != (i & 1)) {
            return 5;
        }
        if (first.n != 3) {
            return 6;
        }
    }
    return 0;
}

}  // namespace

LayoutResult extract2DD(DiskImage& image, const char* filter, std::FILE* out, std::FILE* err) {
    image.selectDisk(0);
    const int code = checkTracks2DD(image);
    if (code != 0) {
        return {code, 0};
    }
    std::fputs(kAnnounce2DD, out);
    const LayoutDirectory directory{0, kDirectoryTrack, kDirectoryBytes, trackIndex2DD};
    const LayoutOutput output(image, out, err);
    return {0, extractDirectory(image, directory, filter, output)};
}

}  // namespace d88title
