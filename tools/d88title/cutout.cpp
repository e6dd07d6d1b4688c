#include "cutout.h"

#include <cstring>

#include "numberarg.h"
#include "outputfile.h"
#include "sharedmessages.h"
#include "titlemessages.h"

namespace d88title {

namespace {

namespace shared = d88tools::messages;

using d88tools::Place;

constexpr int kListingBytes = 256;
// One sector of size code 7; larger sectors are cut to their first piece of
// this size.
constexpr int kLargestSizeCode = 7;
constexpr int kSectorBufferBytes = 128 << kLargestSizeCode;

const SectorId* findSector(const SectorId* listed, int count, int r) {
    for (int i = 0; i < count; ++i) {
        if (listed[i].r == r) {
            return &listed[i];
        }
    }
    return nullptr;
}

// Lists the track into `listed` (cleared first); returns the records listed.
int listTrack(DiskImage& image, int track, SectorId* listed) {
    std::memset(listed, 0, kListingBytes);
    const int bytes = image.listSectorIds(track, reinterpret_cast<uint8_t*>(listed), kListingBytes);
    return bytes / static_cast<int>(sizeof(SectorId));
}

}  // namespace

int cutOutCommand(int argc, char** argv, DiskImage& image, std::FILE* out, std::FILE* err) {
    if (argc < 6) {
        return -1;
    }
    const d88tools::Console console{out, err, d88tools::Numbers::Decimal};
    const int disk = parseNumber(argv[3]);
    const int track = parseNumber(argv[4]);
    const int sector = parseNumber(argv[5]);
    // A seventh argument has always been accepted and has no effect.
    const int size = argc >= 7 ? parseNumber(argv[6]) : 0;
    if (!image.selectDisk(disk)) {
        std::fputs(kNoSuchDisk, out);
        return -1;
    }
    std::fprintf(out, kCutOutAnnouncement, disk, track, sector, size);
    // Flushed before the output file is written: it may be standard output.
    std::fflush(out);
    const int result = cutOutSectors(argv[2], image, {track, sector, size}, {console, disk});
    if (result == kCutOutNoMemory) {
        d88tools::warn(console, {.disk = disk}, "%s", shared::kNoMemory);
        return 1;
    }
    if (result == kCutOutOutputFailed) {
        return 1;
    }
    if (result == kCutOutNegativeSize) {
        std::fputs(kBadSize, out);
    } else if (result != kCutOutDone) {
        std::fputs(kNoSuchSector, out);
        std::fprintf(out, "%d\n", result);
    }
    if (image.readFailed()) {
        d88tools::warn(console, {.disk = disk}, "%s", shared::kReadError);
        // A run cut short by the error is no complete cut.
        return result == kCutOutDone ? 1 : result;
    }
    return result;
}

int cutOutSectors(const char* path, DiskImage& image, const CutOutRun& run,
                  const CutOutWarnings& warnings) {
    if (run.sector <= 0) {
        return kCutOutBadSector;
    }
    if (run.size < 0) {
        return kCutOutNegativeSize;
    }
    SectorId listed[kListingBytes / sizeof(SectorId)];
    int track = run.track;
    // The first track is listed before the output is touched: an image that
    // cannot be indexed for want of memory leaves it as it was.
    int listedCount = listTrack(image, track, listed);
    if (listedCount == 0 && image.outOfMemory()) {
        return kCutOutNoMemory;
    }
    d88tools::FileIdentity identity;
    const bool identified = image.fileIdentity(&identity.device, &identity.inode);
    d88tools::OutputFile file;
    const d88tools::OutputStatus created =
        file.createAtUserPath(path, identified ? &identity : nullptr);
    if (created != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(warnings.console, {.file = path}, created);
        return kCutOutOutputFailed;
    }
    uint8_t buffer[kSectorBufferBytes];
    int r = run.sector;
    int remaining = run.size;
    int result = listedCount == 0 ? kCutOutNoTrack : kCutOutDone;
    for (bool first = true; result == kCutOutDone; first = false) {
        // Past the records listed for the track, a further sector is R 1 of
        // the next track index.
        if (!first && listedCount < r) {
            ++track;
            r = 1;
            listedCount = listTrack(image, track, listed);
            if (listedCount == 0) {
                result = kCutOutNoTrack;
                break;
            }
        }
        const SectorId* found = findSector(listed, listedCount, r);
        if (found == nullptr) {
            result = kCutOutNoSector;
            break;
        }
        const Place place{.disk = warnings.disk, .track = track, .sector = r};
        const bool largerThanBuffer = found->n > kLargestSizeCode;
        int piece = largerThanBuffer ? kSectorBufferBytes : 128 << found->n;
        if (remaining != 0 && remaining < piece) {
            piece = remaining;
        } else if (largerThanBuffer && remaining != piece) {
            d88tools::warn(warnings.console, place, kCutOutSectorTooLarge, found->n);
        }
        // Cleared every time: bytes that a read does not deliver are zero,
        // never those of an earlier sector.
        std::memset(buffer, 0, static_cast<size_t>(piece));
        const int got =
            image.readSector(track, found->c, found->h, found->r, found->n, buffer, piece);
        if (got == 0) {
            d88tools::warn(warnings.console, place, shared::kSectorMissing, piece);
        } else if (got < piece) {
            d88tools::warn(warnings.console, place, shared::kSectorShort, got, piece, piece - got);
        }
        file.write(buffer, static_cast<size_t>(piece));
        remaining -= piece;
        ++r;
        if (remaining <= 0) {
            break;
        }
    }
    const d88tools::OutputStatus written = file.finish();
    if (written != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(warnings.console, {.file = path}, written);
        return kCutOutOutputFailed;
    }
    return result;
}

}  // namespace d88title
