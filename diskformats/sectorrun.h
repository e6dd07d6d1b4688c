// A raw run of sectors of any disk, as the cut-out of d88title copies it and
// d88put writes it back: from sector R of a track index, R upwards among the
// sectors the track lists (its first 64), then R 1 of the next track index
// once R passes the number listed. Sectors are found by R alone; C, H and N
// are the listed ones.
#pragma once

#include <cstdint>

#include "diskimage.h"

namespace d88formats {

// The most of one sector that a run takes: sectors of size code 8 and above
// give only their first 16384 bytes, and the run goes on with the next R.
inline constexpr int kLargestSizeCode = 7;
inline constexpr int kLargestPiece = 128 << kLargestSizeCode;

// The bytes a run takes from a sector: 128 << N, at most kLargestPiece, and
// no more than `remaining` unless that is 0 (0: the whole piece).
int64_t runPieceLength(const SectorId& id, int64_t remaining);

class SectorRun {
  public:
    enum class Step {
        Found,
        NoTrack,   // the track to be read lists no sector
        NoSector,  // the wanted R is not among the sectors listed
    };

    // The run starts at sector R `sector` (1 or more) of the track index.
    SectorRun(DiskImage& image, int track, int sector) : image_(image), track_(track), r_(sector) {}

    // The sector the run stands at, listing the next track first where R has
    // passed the sectors listed: its ID in `id` when Found.
    Step current(SectorId* id);
    // Moves on to the next R.
    void advance() { ++r_; }

    int track() const { return track_; }
    int r() const { return r_; }

  private:
    static constexpr int kMaxListed = 64;

    DiskImage& image_;
    int track_;
    int r_;
    int listedCount_ = 0;
    SectorId listed_[kMaxListed] = {};
};

}  // namespace d88formats
