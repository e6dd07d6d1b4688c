#include "sectorrun.h"

#include <cstring>

namespace d88formats {

int64_t runPieceLength(const SectorId& id, int64_t remaining) {
    const int64_t piece = id.n > kLargestSizeCode ? kLargestPiece : int64_t{128} << id.n;
    return remaining != 0 && remaining < piece ? remaining : piece;
}

SectorRun::Step SectorRun::current(SectorId* id) {
    if (listedCount_ < r_) {
        // A further track only after a sector of the first one was taken:
        // the first listing is of the starting track whatever R is.
        if (listedCount_ != 0) {
            ++track_;
            r_ = 1;
        }
        std::memset(listed_, 0, sizeof listed_);
        const int bytes =
            image_.listSectorIds(track_, reinterpret_cast<uint8_t*>(listed_), sizeof listed_);
        if (bytes == 0) {
            return Step::NoTrack;
        }
        listedCount_ = bytes / static_cast<int>(sizeof(SectorId));
    }
    for (int i = 0; i < listedCount_; ++i) {
        if (listed_[i].r == r_) {
            *id = listed_[i];
            return Step::Found;
        }
    }
    return Step::NoSector;
}

}  // namespace d88formats
