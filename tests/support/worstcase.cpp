#include "worstcase.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dirdisk.h"
#include "titledisk.h"

namespace d88test {

namespace {

constexpr int kMaxRecords = 65535;
constexpr size_t kHeaderSize = 0x2B0;

Bytes longTrackDirectory(int sectorsPerFile, int firstSector = 0) {
    Bytes directory(3072);
    for (int i = 0; i < 192; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "FILE%02d", i % 16);
        const Bytes entry =
            directoryEntry({name, firstSector, firstSector + sectorsPerFile - 1, {}});
        std::copy(entry.begin(), entry.end(), directory.begin() + 16 * i);
    }
    return directory;
}

// The sectors that d88dir reads, appended to the track as its last records: R 1
// to 9 of 512 bytes for C 0 to cylinders - 1 and H 0 and 1, the directory in
// C 0, H 0, R 2 to 7, every record saying the track has 65535.
void addDirectorySectors(DiskBuilder& disk, int track, int cylinders, const Bytes& directory) {
    for (int c = 0; c < cylinders; ++c) {
        for (int h = 0; h < 2; ++h) {
            for (int r = 1; r <= 9; ++r) {
                SectorSpec s{static_cast<uint8_t>(c),
                             static_cast<uint8_t>(h),
                             static_cast<uint8_t>(r),
                             2,
                             kMaxRecords,
                             {},
                             {}};
                if (c == 0 && h == 0 && r >= 2 && r <= 7) {
                    s.data.assign(directory.begin() + (r - 2) * 512,
                                  directory.begin() + (r - 1) * 512);
                } else {
                    s.data = sectorPattern(2 * c + h, r, 512);
                }
                disk.addSector(track, std::move(s));
            }
        }
    }
}

// A disk whose track 0, and every other track-table entry, is the long track
// of `records` records; every record says the track has 65535.
DiskBuilder longTrackDisk(int sectorsPerFile, int cylinders, int records) {
    const Bytes directory = longTrackDirectory(sectorsPerFile);
    const int realRecords = cylinders * 2 * 9;
    DiskBuilder disk;
    for (int k = 1; k <= records - realRecords; ++k) {
        disk.addSector(0, {0xEE, 0xEE, 0xEE, 0, kMaxRecords, 0, {}});
    }
    addDirectorySectors(disk, 0, cylinders, directory);
    for (int track = 1; track < 164; ++track) {
        disk.setTrackOffset(track, kHeaderSize);
    }
    return disk;
}

// A record without data that ends no walk before its 65535th record.
SectorSpec filler(uint32_t id) {
    return {static_cast<uint8_t>(id),
            static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(id >> 16),
            static_cast<uint8_t>(id >> 24),
            kMaxRecords,
            0,
            {}};
}

// The inverse of an odd number modulo 2^32 (Newton's iteration).
uint32_t inverse(uint32_t odd) {
    uint32_t x = odd;
    for (int i = 0; i < 5; ++i) {
        x *= 2 - odd * x;
    }
    return x;
}

// The k-th of the IDs that a multiplicative hash, (id * 2654435761) >> 15,
// sends into one cluster of neighbouring slots: k / 2654435761 modulo 2^32.
// The IDs that the tools look for (N 2 or 3, small C, H and R) are skipped.
uint32_t collidingId(uint32_t k) {
    static const uint32_t factor = inverse(2654435761u);
    for (;; ++k) {
        const uint32_t id = k * factor;
        const bool wanted = ((id >> 24) == 2 || (id >> 24) == 3) && (id & 0xFF) < 82;
        if (!wanted) {
            return id;
        }
    }
}

// Fillers ahead of the wanted records of a track of 65535: plain ones, or
// ones whose IDs collide in a multiplicative hash.
void addFillers(DiskBuilder& disk, int track, int count, bool colliding) {
    for (int k = 0; k < count; ++k) {
        disk.addSector(
            track, filler(colliding ? collidingId(static_cast<uint32_t>(k) << 1) : 0x00EEEEEEu));
    }
}

// The usual directory-tool disk on one long track 0 of 65535 records whose
// table entry t names record recordOf(t) of it.
template <class RecordOf>
Bytes longTrackStartsImage(int sectorsPerFile, bool colliding, RecordOf recordOf) {
    constexpr int kCylinders = 80;
    DiskBuilder disk;
    addFillers(disk, 0, kMaxRecords - kCylinders * 2 * 9, colliding);
    addDirectorySectors(disk, 0, kCylinders, longTrackDirectory(sectorsPerFile));
    for (int track = 0; track < 164; ++track) {
        // Fillers are 16 bytes each, so record k lies 16k bytes into the track.
        disk.setTrackOffset(track, static_cast<uint32_t>(kHeaderSize + 16 * recordOf(track)));
    }
    return disk.build();
}

}  // namespace

Bytes collidingIdsDirectoryImage(int sectorsPerFile) {
    return longTrackStartsImage(sectorsPerFile, true, [](int) { return 0; });
}

Bytes alternatingStartsDirectoryImage(int sectorsPerFile) {
    return longTrackStartsImage(sectorsPerFile, false, [](int track) { return track & 1; });
}

Bytes staggeredStartsDirectoryImage(int sectorsPerFile) {
    return longTrackStartsImage(sectorsPerFile, false, [](int track) { return track; });
}

Bytes disksOnOneChainImage(int disks) {
    // Each disk: its header, one record for each table entry, and a bridge
    // whose data is the next disk's header, so that all walks of all disks
    // run on into the last disk's records and the disks' sectors behind them.
    constexpr uint32_t kLeadIns = 164;
    constexpr uint32_t kDiskSize = kHeaderSize + (kLeadIns + 1) * 16;
    Bytes image;
    for (int k = 0; k < disks; ++k) {
        DiskBuilder disk;
        for (uint32_t t = 0; t < kLeadIns; ++t) {
            disk.addSector(0, filler(0x00EEEEEEu));
        }
        SectorSpec bridge = filler(0x00EEEEEEu);
        bridge.dataSize = k + 1 < disks ? kHeaderSize : 0;
        disk.addSector(0, bridge);
        for (uint32_t t = 0; t < kLeadIns; ++t) {
            disk.setTrackOffset(static_cast<int>(t), kHeaderSize + 16 * t);
        }
        disk.setDiskSize(kDiskSize);
        const Bytes bytes = disk.build();
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    // Two sectors of each file, across the end of track 0 (R 9, then R 1 of track 1).
    DiskBuilder sectors;
    addDirectorySectors(sectors, 0, 80, longTrackDirectory(2, 8));
    const Bytes bytes = sectors.build();
    image.insert(image.end(), bytes.begin() + kHeaderSize, bytes.end());
    return image;
}

Bytes millionRecordTrackImage(int sectorsPerFile) {
    constexpr int kCylinders = 80;
    constexpr int kRecords = 1 << 20;
    DiskBuilder disk;
    addFillers(disk, 0, kRecords - kCylinders * 2 * 9, false);
    addDirectorySectors(disk, 0, kCylinders, longTrackDirectory(sectorsPerFile));
    // Record 1 says 2 and every later one 1: no count equals the record's
    // place, and the walk from track 0 runs to the end of the file.
    std::vector<SectorSpec>& track = disk.track(0);
    for (size_t k = 0; k < track.size(); ++k) {
        track[k].sectorCount = k == 0 ? 2 : 1;
    }
    for (int t = 1; t < 164; ++t) {
        disk.setTrackOffset(t, kHeaderSize);
    }
    return disk.build();
}

Bytes tenStartsTitleImage() {
    TitleDisk layout(TitleLayout::TwoHD);
    for (int dir = 0; dir < 2; ++dir) {
        for (int i = 0; i < 128; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "T%d%02d", dir, i % 16);
            layout.addEntry(dir, {name, 77, 1, 81, 5, {}});
        }
    }
    DiskBuilder disk = layout.builder();
    disk.track(154).clear();
    constexpr int kRealRecords = 5 * 5;
    addFillers(disk, 154, kMaxRecords - kRealRecords, true);
    for (int t = 77; t <= 81; ++t) {
        for (int r = 1; r <= 5; ++r) {
            disk.addSector(154, {static_cast<uint8_t>(t >> 1),
                                 static_cast<uint8_t>(t & 1),
                                 static_cast<uint8_t>(r),
                                 3,
                                 kMaxRecords,
                                 {},
                                 sectorPattern(154 + (t - 77), r, 1024)});
        }
    }
    for (int t = 155; t < 164; ++t) {
        disk.track(t).clear();
    }
    const uint32_t longTrack = le32At(disk.build(), 0x20 + 4 * 154);
    for (int t = 155; t < 164; ++t) {
        disk.setTrackOffset(t, longTrack + 16 * static_cast<uint32_t>(t - 154));
    }
    return disk.build();
}

Bytes longTrackDirectoryImage(int sectorsPerFile, int cylinders, int disks) {
    if (disks <= 1) {
        return longTrackDisk(sectorsPerFile, cylinders, kMaxRecords).build();
    }
    // Fewer records than any count: the walk of each disk ends at the end of
    // the file, after the headers of the disks behind it and the long track.
    const Bytes track = longTrackDisk(sectorsPerFile, cylinders, kMaxRecords - 64).build();
    Bytes image;
    for (int k = 0; k < disks; ++k) {
        Bytes header(kHeaderSize, 0);
        header[0] = header[1] = header[2] = 0xEE;  // C, H, R; N 0
        putLe16(header, 4, kMaxRecords);           // sector count
        putLe16(header, 14, kHeaderSize - 16);     // data size: the rest of the header
        putLe32(header, 0x1C, kHeaderSize);        // disk size
        for (int t = 0; t < 164; ++t) {
            putLe32(header, 0x20 + 4 * static_cast<size_t>(t), kHeaderSize);
        }
        image.insert(image.end(), header.begin(), header.end());
    }
    image.insert(image.end(), track.begin() + kHeaderSize, track.end());
    return image;
}

Bytes longTrackTitleImage() {
    TitleDisk layout(TitleLayout::TwoHD);
    for (int dir = 0; dir < 2; ++dir) {
        for (int i = 0; i < 128; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "L%d%02d", dir, i % 16);
            layout.addEntry(dir, {name, 77, 1, 81, 5, {}});
        }
    }
    DiskBuilder disk = layout.builder();
    std::vector<SectorSpec>& track = disk.track(154);
    track.clear();
    constexpr int kRealRecords = 5 * 5;
    for (int k = 1; k <= kMaxRecords - kRealRecords; ++k) {
        track.push_back({0xEE, 0xEE, 0xEE, 0, kMaxRecords, 0, {}});
    }
    for (int t = 77; t <= 81; ++t) {
        for (int r = 1; r <= 5; ++r) {
            track.push_back({static_cast<uint8_t>(t >> 1),
                             static_cast<uint8_t>(t & 1),
                             static_cast<uint8_t>(r),
                             3,
                             kMaxRecords,
                             {},
                             sectorPattern(154 + (t - 77), r, 1024)});
        }
    }
    for (int t = 155; t < 164; ++t) {
        disk.track(t).clear();
    }
    const uint32_t longTrack = le32At(disk.build(), 0x20 + 4 * 154);
    for (int t = 155; t < 164; ++t) {
        disk.setTrackOffset(t, longTrack);
    }
    return disk.build();
}

Bytes longTrackCutImage() {
    DiskBuilder disk;
    for (int k = 1; k <= kMaxRecords; ++k) {
        if (k <= 64) {
            disk.addSector(
                0, {0, 0, static_cast<uint8_t>(k), 1, kMaxRecords, {}, sectorPattern(0, k, 256)});
        } else {
            disk.addSector(0, {0xEE, 0xEE, 0xEE, 0, kMaxRecords, 0, {}});
        }
    }
    for (int track = 1; track < 164; ++track) {
        disk.setTrackOffset(track, kHeaderSize);
    }
    return disk.build();
}

Bytes denseImage(DenseBody body, size_t bodyBytes, int disks) {
    disks = std::clamp(disks, 1, 64);
    // Track 0 of every disk is a real one before the body: sectors R 1 to 16
    // of 256 bytes, for the programs to find and write.
    DiskBuilder real;
    real.addStandardTrack(0, 1, 16, 1);
    const Bytes realDisk = real.build();
    const Bytes realTrack(realDisk.begin() + kHeaderSize, realDisk.end());
    const size_t headers = kHeaderSize * static_cast<size_t>(disks) + realTrack.size();
    Bytes image(headers + bodyBytes, 0);
    std::copy(realTrack.begin(), realTrack.end(),
              image.begin() + static_cast<long>(kHeaderSize * static_cast<size_t>(disks)));
    std::vector<int> offsets;
    switch (body) {
        case DenseBody::Pattern:
            offsets = {3, 4, 5, 6, 7, 8};
            break;
        case DenseBody::Ids:
            offsets = {2, 3, 4, 5, 6, 7};
            break;
        case DenseBody::Zeros:
            for (int offset = 0; offset < 16; ++offset) {
                offsets.push_back(offset);
            }
            break;
    }
    const size_t blocks = bodyBytes / 16;
    for (size_t block = 0; block < blocks; ++block) {
        uint8_t* b = image.data() + headers + 16 * block;
        if (body == DenseBody::Pattern) {
            std::fill(b + 8, b + 16, 0xFF);
        } else if (body == DenseBody::Ids) {
            b[7] = 0xFF;
            for (int i = 0; i < 4; ++i) {
                b[8 + i] = static_cast<uint8_t>(block >> (8 * i));
            }
            std::fill(b + 12, b + 16, 0xFF);
        }
    }
    // 20 starts for each offset, one in every twentieth of the body, each
    // disk's shifted by a block, so that no two disks share a start.
    const size_t starts = std::min<size_t>(20 * offsets.size(), 163);
    for (int d = 0; d < disks; ++d) {
        const size_t disk = kHeaderSize * static_cast<size_t>(d);
        putLe32(image, disk + 0x1C, static_cast<uint32_t>(image.size() - disk));
        putLe32(image, disk + 0x20,
                static_cast<uint32_t>(kHeaderSize * static_cast<size_t>(disks) - disk));
        for (size_t k = 0; k < starts; ++k) {
            const size_t offset = static_cast<size_t>(offsets[k % offsets.size()]);
            const size_t twentieth = k / offsets.size();
            const size_t block =
                std::min(blocks - 1, twentieth * (blocks / 20) + static_cast<size_t>(d));
            putLe32(image, disk + 0x20 + 4 * (k + 1),
                    static_cast<uint32_t>(headers + 16 * block + offset - disk));
        }
    }
    return image;
}

}  // namespace d88test
