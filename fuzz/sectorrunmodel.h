// A plain model of d88put's raw run, for the put fuzz target, written from
// the image's bytes alone and sharing nothing with the reader or the
// planner. It holds only for a plain image, whose every walk and lookup the
// reader's rules settle one way: disks that tile the file one after another,
// each track a row of records of whole data (128 << N bytes, N at most 7),
// all of them carrying the track's record count (1 to 64), distinct R, and
// no two tracks or headers sharing a byte. On any other image the model
// abstains.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace fuzzsupport {

class SectorRunModel {
  public:
    struct Sector {
        int r;
        int n;
        size_t data;  // where its data starts in the image
    };

    // The model of the image, or nothing where it is not plain.
    static std::optional<SectorRunModel> of(const uint8_t* image, size_t size) {
        SectorRunModel model;
        size_t at = 0;
        while (at < size) {
            if (model.disks_.size() == kMaxDisks || size - at < kDiskHeader) {
                return std::nullopt;
            }
            const size_t diskSize = le32(image + at + 0x1C);
            if (diskSize < kDiskHeader || diskSize > size - at) {
                return std::nullopt;
            }
            std::vector<Track> tracks(kTracks);
            // The bytes of the disk that belong to something: its header, then
            // each track's records. No two may meet.
            std::vector<std::pair<size_t, size_t>> taken{{0, kDiskHeader}};
            for (int t = 0; t < kTracks; ++t) {
                const size_t offset = le32(image + at + 0x20 + 4 * static_cast<size_t>(t));
                if (offset == 0) {
                    continue;
                }
                const std::optional<size_t> end =
                    readTrack(image + at, diskSize, offset, at, &tracks[static_cast<size_t>(t)]);
                if (!end) {
                    return std::nullopt;
                }
                taken.push_back({offset, *end});
            }
            std::sort(taken.begin(), taken.end());
            for (size_t i = 1; i < taken.size(); ++i) {
                if (taken[i].first < taken[i - 1].second) {
                    return std::nullopt;
                }
            }
            model.disks_.push_back(std::move(tracks));
            at += diskSize;
        }
        return model;
    }

    // What the run of `fileSize` bytes from sector R `sector` of track index
    // `track` of the disk writes: for each piece, where in the image and how
    // many bytes of FILE; nothing when the run is refused.
    struct Piece {
        size_t position;
        size_t fileOffset;
        size_t length;
    };
    std::optional<std::vector<Piece>> run(int disk, int track, int sector, size_t fileSize) const {
        if (disk < 0 || disk >= static_cast<int>(disks_.size()) || sector <= 0) {
            return std::nullopt;
        }
        std::vector<Piece> pieces;
        int r = sector;
        bool first = true;
        size_t done = 0;
        while (done < fileSize) {
            const Track* listed = trackOf(disk, track);
            // Past the sectors listed, R 1 of the next track index; the
            // starting track is the one listed whatever R is.
            if (!first && static_cast<int>(listed->size()) < r) {
                ++track;
                r = 1;
                listed = trackOf(disk, track);
            }
            if (listed->empty()) {
                return std::nullopt;
            }
            first = false;
            const auto found = std::find_if(listed->begin(), listed->end(),
                                            [r](const Sector& s) { return s.r == r; });
            if (found == listed->end()) {
                return std::nullopt;
            }
            const size_t length = std::min(size_t{128} << found->n, fileSize - done);
            pieces.push_back({found->data, done, length});
            done += length;
            ++r;
        }
        return pieces;
    }

  private:
    using Track = std::vector<Sector>;
    static constexpr size_t kDiskHeader = 0x2B0;
    static constexpr int kTracks = 164;
    static constexpr size_t kMaxDisks = 64;
    static constexpr int kMaxRecords = 64;

    static size_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
    static size_t le32(const uint8_t* p) {
        return static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8) |
               (static_cast<size_t>(p[2]) << 16) | (static_cast<size_t>(p[3]) << 24);
    }

    // The records of a plain track from `offset` of the disk; the end of the
    // last one, or nothing where the track is not plain.
    static std::optional<size_t> readTrack(const uint8_t* disk, size_t diskSize, size_t offset,
                                           size_t diskStart, Track* track) {
        if (offset < kDiskHeader || offset >= diskSize) {
            return std::nullopt;
        }
        if (diskSize - offset < 16) {
            return std::nullopt;
        }
        // Every record carries the count of the first, so that the walk
        // ends at the last of them and nowhere before.
        const size_t count = le16(disk + offset + 4);
        if (count == 0 || count > kMaxRecords) {
            return std::nullopt;
        }
        size_t at = offset;
        while (track->size() < count) {
            if (diskSize - at < 16) {
                return std::nullopt;
            }
            const uint8_t* header = disk + at;
            const int n = header[3];
            if (le16(header + 4) != count || n > 7 || le16(header + 14) != (size_t{128} << n) ||
                diskSize - at - 16 < (size_t{128} << n)) {
                return std::nullopt;
            }
            for (const Sector& s : *track) {
                if (s.r == header[2]) {
                    return std::nullopt;
                }
            }
            track->push_back({header[2], n, diskStart + at + 16});
            at += 16 + (size_t{128} << n);
        }
        return at;
    }

    const Track* trackOf(int disk, int track) const {
        static const Track kNone;
        if (track < 0 || track >= kTracks) {
            return &kNone;
        }
        return &disks_[static_cast<size_t>(disk)][static_cast<size_t>(track)];
    }

    std::vector<std::vector<Track>> disks_;
};

}  // namespace fuzzsupport
