/*
 * Cuts a run of sectors out of a disk into a file. cutOutCommand parses the disk, track, sector
 * and optional size, selects the disk, announces the cut, and turns the result of cutOutSectors
 * into messages and an exit status. cutOutSectors checks the run and lists its first track before
 * it creates the output. It then walks a SectorRun, writing one zero-filled piece per sector until
 * the size is used up or the run breaks off. Finally it finishes the file, which keeps whatever
 * pieces were written.
 */
#include "cutout.h"

#include <cstring>

#include "imageopening.h"
#include "numberarg.h"
#include "outputfile.h"
#include "sectorrun.h"
#include "sharedmessages.h"
#include "titlemessages.h"

namespace d88title {

namespace {

namespace shared = d88tools::messages;

using d88formats::SectorRun;
using d88tools::Place;

}  // namespace

int cutOutCommand(int argc, char** argv, DiskImage& image, std::FILE* out, std::FILE* err) {
    // Fewer than six words give -1 before anything is printed.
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
    const CutOutResult result =
        cutOutSectors(argv[2], image, {track, sector, size}, {console, disk});
    // Both NoMemory and OutputFailed end with status 1, not with their enum values.
    if (result == CutOutResult::NoMemory) {
        d88tools::warn(console, {.disk = disk}, "%s", shared::kNoMemory);
        return 1;
    }
    if (result == CutOutResult::OutputFailed) {
        return 1;
    }
    if (result == CutOutResult::NegativeSize) {
        std::fputs(kBadSize, out);
    } else if (result != CutOutResult::Done) {
        std::fputs(kNoSuchSector, out);
        std::fprintf(out, "%d\n", static_cast<int>(result));
    }
    // A read error turns Done into 1; any other result keeps its own value.
    if (d88tools::toldReadError(image, console, {.disk = disk})) {
        // A run cut short by the error is no complete cut.
        return result == CutOutResult::Done ? 1 : static_cast<int>(result);
    }
    return static_cast<int>(result);
}

CutOutResult cutOutSectors(const char* path, DiskImage& image, const CutOutRun& run,
                           const CutOutWarnings& warnings) {
    // These checks come before the output is created, so BadSector or NegativeSize leaves the
    // output untouched.
    if (run.sector <= 0) {
        return CutOutResult::BadSector;
    }
    if (run.size < 0) {
        return CutOutResult::NegativeSize;
    }
    SectorRun sectors(image, run.track, run.sector);
    // The first track is listed before the output is touched: an image that
    // cannot be indexed for want of memory leaves it as it was.
    SectorId found;
    SectorRun::Step step = sectors.current(&found);
    // NoTrack without a memory failure still creates the output; the loop then ends at once with
    // NoTrack, leaving an empty file.
    if (step == SectorRun::Step::NoTrack && image.outOfMemory()) {
        return CutOutResult::NoMemory;
    }
    d88tools::FileIdentity identity;
    // The image's identity lets createAtUserPath refuse the image itself; when it cannot be had,
    // nullptr is passed.
    const bool identified = image.fileIdentity(&identity);
    d88tools::OutputFile file;
    const d88tools::OutputStatus created =
        file.createAtUserPath(path, identified ? &identity : nullptr, "d88title");
    if (created != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(warnings.console, {.file = path}, created);
        return CutOutResult::OutputFailed;
    }
    uint8_t buffer[d88formats::kLargestPiece];
    int remaining = run.size;
    CutOutResult result = CutOutResult::Done;
    for (;;) {
        if (step != SectorRun::Step::Found) {
            result =
                step == SectorRun::Step::NoTrack ? CutOutResult::NoTrack : CutOutResult::NoSector;
            break;
        }
        const Place place{.disk = warnings.disk, .track = sectors.track(), .sector = sectors.r()};
        const int piece = static_cast<int>(d88formats::runPieceLength(found, remaining));
        // Warns only when the size code is above kLargestSizeCode and the piece falls short of
        // what remains of the run.
        if (found.n > d88formats::kLargestSizeCode && remaining != piece) {
            d88tools::warn(warnings.console, place, kCutOutSectorTooLarge, found.n);
        }
        // Cleared every time: bytes that a read does not deliver are zero,
        // never those of an earlier sector.
        std::memset(buffer, 0, static_cast<size_t>(piece));
        const int got =
            image.readSector(sectors.track(), found.c, found.h, found.r, found.n, buffer, piece);
        // Either way a full piece is written; the undelivered bytes stay zero from the memset.
        if (got == 0) {
            d88tools::warn(warnings.console, place, shared::kSectorMissing, piece);
        } else if (got < piece) {
            d88tools::warn(warnings.console, place, shared::kSectorShort, got, piece, piece - got);
        }
        file.write(buffer, static_cast<size_t>(piece));
        remaining -= piece;
        // With a size of 0, remaining drops to zero or below after the first piece, so exactly one
        // sector is cut.
        if (remaining <= 0) {
            break;
        }
        sectors.advance();
        step = sectors.current(&found);
    }
    const d88tools::OutputStatus written = file.finish();
    if (written != d88tools::OutputStatus::Done) {
        d88tools::warnOutput(warnings.console, {.file = path}, written);
        return CutOutResult::OutputFailed;
    }
    return result;
}

}  // namespace d88title
