// The reader against a plain walk over the image bytes, on random images
// whose track starts share records: table entries that name records in the
// middle of other tracks, aliases, entries at the disk's end, disks whose
// walks run on into the next disk, and tracks of more than 65535 records.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"
#include "diskimage.h"
#include "readfault.h"
#include "runprogram.h"

namespace {

using d88test::Bytes;
using d88test::DiskBuilder;
using d88test::SectorSpec;

constexpr size_t kHeader = 0x2B0;

int le16At(const Bytes& image, size_t at) {
    return image[at] | (image[at + 1] << 8);
}

uint32_t key(int c, int h, int r, int n) {
    return static_cast<uint32_t>(c | (h << 8) | (r << 16)) | (static_cast<uint32_t>(n) << 24);
}

uint32_t idAt(const Bytes& image, size_t at) {
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
           (static_cast<uint32_t>(image[at + 3]) << 24);
}

// ---- The walking rules, written out over the bytes ----

// The lookup: from the track's first record, stop before a header that is
// not whole or a record of count 0, at the match, or after the k-th record
// when k is its own count. Returns the bytes read, as readSector would.
Bytes referenceLookup(const Bytes& image, size_t track, uint32_t id, int length) {
    size_t at = track;
    for (int64_t k = 1;; ++k) {
        if (at + 16 > image.size()) {
            return {};
        }
        const int count = le16At(image, at + 4);
        const size_t size = static_cast<size_t>(le16At(image, at + 14));
        if (count == 0) {
            return {};
        }
        if (idAt(image, at) == id) {
            const size_t data = std::min(at + 16, image.size());
            const size_t n = std::min({size, static_cast<size_t>(length), image.size() - data});
            return Bytes(image.begin() + static_cast<long>(data),
                         image.begin() + static_cast<long>(data + n));
        }
        at += 16 + size;
        if (k == count) {
            return {};
        }
    }
}

// Where the lookup's sector lies: the position of its data and the bytes
// of it the file holds; nothing where the lookup finds no sector.
std::optional<std::pair<int64_t, int>> referenceLocation(const Bytes& image, size_t track,
                                                         uint32_t id) {
    size_t at = track;
    for (int64_t k = 1;; ++k) {
        if (at + 16 > image.size()) {
            return std::nullopt;
        }
        const int count = le16At(image, at + 4);
        const size_t size = static_cast<size_t>(le16At(image, at + 14));
        if (count == 0) {
            return std::nullopt;
        }
        if (idAt(image, at) == id) {
            const size_t held = std::min(size, image.size() - (at + 16));
            return std::make_pair(static_cast<int64_t>(at + 16), static_cast<int>(held));
        }
        at += 16 + size;
        if (k == count) {
            return std::nullopt;
        }
    }
}

// The listing: as the lookup, but a count of 0 does not stop it, and it
// stops when the buffer is full.
std::vector<uint32_t> referenceListing(const Bytes& image, size_t track, int maxIds) {
    std::vector<uint32_t> ids;
    size_t at = track;
    while (static_cast<int>(ids.size()) < maxIds && at + 16 <= image.size()) {
        ids.push_back(idAt(image, at));
        const int count = le16At(image, at + 4);
        at += 16 + static_cast<size_t>(le16At(image, at + 14));
        if (static_cast<int>(ids.size()) == count) {
            break;
        }
    }
    return ids;
}

// Where the track of a disk starts, by the table of the disk's header; 0
// for a track that does not exist.
size_t trackPosition(const Bytes& image, size_t disk, int track) {
    if (track < 0 || track >= 164 || disk + kHeader > image.size()) {
        return 0;
    }
    const uint32_t size = d88test::le32At(image, disk + 0x1C);
    const uint32_t offset = d88test::le32At(image, disk + 0x20 + 4 * static_cast<size_t>(track));
    if (size > 0x7FFFFFFFu || offset == 0 || offset > size) {
        return 0;
    }
    return disk + offset;
}

// The k-th sector of a run from track index `track`, C, H, R (k from 0), by
// the rule as the users' documentation states it, in closed form: R counts
// up to the last sector of the range, then each further track index starts
// again at the first; head 0 is followed by head 1 of the same cylinder and
// any other head by head 0 of the next. A start above the range never wraps.
struct RunAddress {
    int64_t track, c, h, r;
};

RunAddress runAddress(int track, int c, int h, int r, int first, int last, int64_t k) {
    const int64_t onThisTrack = r <= last ? int64_t{last} - r + 1 : INT64_MAX;
    if (k < onThisTrack) {
        return {track, c, h, r + k};
    }
    const int64_t span = int64_t{last} - first + 1;
    const int64_t later = k - onThisTrack;
    const int64_t tracksOn = 1 + later / span;
    // Head 0 or 1 counts on as 2C + H; any other head first becomes head 0
    // of the next cylinder.
    const int64_t halfTracks =
        h <= 1 ? 2 * int64_t{c} + h + tracksOn : 2 * (int64_t{c} + 1) + tracksOn - 1;
    return {track + tracksOn, halfTracks / 2, halfTracks % 2, first + later % span};
}

// The run read: whole sectors of 128 << n bytes, each found by the lookup
// at its address above, the last one cut to the length.
Bytes referenceRun(const Bytes& image, size_t disk, int track, int c, int h, int r, int n,
                   int length, int first, int last) {
    Bytes run;
    // The nominal size 128 << n; beyond 2^31 any length fits in one sector.
    const int64_t sectorSize = n >= 24 ? INT64_MAX : int64_t{128} << n;
    for (int64_t k = 0; static_cast<int>(run.size()) < length; ++k) {
        const int chunk =
            static_cast<int>(std::min<int64_t>(sectorSize, length - static_cast<int>(run.size())));
        const RunAddress at = runAddress(track, c, h, r, first, last, k);
        // An ID byte holds no value beyond 255: such a sector is never found.
        if (at.c > 255 || at.h > 255 || at.r > 255 || at.track > 163) {
            break;
        }
        const size_t start = trackPosition(image, disk, static_cast<int>(at.track));
        const Bytes got = start == 0
                              ? Bytes{}
                              : referenceLookup(image, start,
                                                key(static_cast<int>(at.c), static_cast<int>(at.h),
                                                    static_cast<int>(at.r), n),
                                                chunk);
        if (static_cast<int>(got.size()) < chunk) {
            break;
        }
        run.insert(run.end(), got.begin(), got.end());
    }
    return run;
}

// ---- Random images whose track starts share records ----

struct RandomDisk {
    DiskBuilder builder;
    std::vector<uint32_t> recordOffsets;  // of every record, from the disk's start
};

uint16_t randomCount(std::mt19937& random, int records, int k) {
    switch (random() % 8) {
        case 0:
            return 0;
        case 1:
        case 2:
            return static_cast<uint16_t>(records);
        case 3:
            return static_cast<uint16_t>(k + 1);  // ends the walk from its own track's start
        case 4:
            return 65535;
        default:
            return static_cast<uint16_t>(1 + random() % 40);
    }
}

RandomDisk randomDisk(std::mt19937& random) {
    RandomDisk disk;
    uint32_t offset = kHeader;
    for (int track = 0; track < 6; ++track) {
        if (random() % 4 == 0) {
            continue;
        }
        const int records = 1 + static_cast<int>(random() % 30);
        // Half the tracks are laid out as real ones are: the cylinder and
        // head of their index, R 1 upwards, one size; so that runs go on
        // into the next track.
        const bool real = random() % 2 == 0;
        const int realN = 1 + static_cast<int>(random() % 2);
        for (int k = 0; k < records; ++k) {
            SectorSpec s;
            s.c = static_cast<uint8_t>(real ? track / 2 : random() % 2);
            s.h = static_cast<uint8_t>(real ? track % 2 : random() % 2);
            s.r = static_cast<uint8_t>(real ? 1 + k % 6 : 1 + random() % 6);
            s.n = static_cast<uint8_t>(real ? realN : 1 + random() % 2);
            s.sectorCount = randomCount(random, records, k);
            s.data = Bytes(random() % 300, static_cast<uint8_t>(random()));
            if (random() % 16 == 0) {
                s.dataSize = static_cast<uint16_t>(random() % 400);  // the walk leaves the records
            }
            disk.recordOffsets.push_back(offset);
            offset += 16 + static_cast<uint32_t>(s.data.size());
            disk.builder.addSector(track, std::move(s));
        }
    }
    const uint32_t size = offset;
    // Table entries that name other tracks' records, the disk's end, nothing,
    // or a place beyond the disk.
    for (int track = 0; track < 12; ++track) {
        const unsigned pick = random() % 6;
        if (pick < 3 && !disk.recordOffsets.empty()) {
            disk.builder.setTrackOffset(track,
                                        disk.recordOffsets[random() % disk.recordOffsets.size()]);
        } else if (pick == 3) {
            disk.builder.setTrackOffset(track, size);
        } else if (pick == 4) {
            disk.builder.setTrackOffset(track, random() % 2 == 0 ? 0 : size + 1);
        }
    }
    return disk;
}

class WalkRules : public ::testing::Test {
  protected:
    void openImage(const Bytes& bytes) {
        path_ = dir_.file("image.d88");
        ASSERT_TRUE(d88test::writeFile(path_, bytes));
        ASSERT_TRUE(image_.open(path_.c_str()));
    }

    // Every operation of the reader on tracks 0 to 13 of every disk, against
    // the rules, with IDs that the tracks hold and others.
    void compareEverything(const Bytes& image, std::mt19937& random, int lookups) {
        size_t diskStart = 0;
        for (int disk = 0; disk < image_.diskCount(); ++disk) {
            ASSERT_TRUE(image_.selectDisk(disk));
            for (int track = 0; track < 14; ++track) {
                const size_t at = trackPosition(image, diskStart, track);
                for (const int maxIds : {1, 5, 64, 200}) {
                    std::vector<uint8_t> buffer(4 * static_cast<size_t>(maxIds) + 4, 0xEE);
                    const std::vector<uint32_t> expected =
                        at == 0 ? std::vector<uint32_t>{} : referenceListing(image, at, maxIds);
                    ASSERT_EQ(image_.listSectorIds(track, buffer.data(), 4 * maxIds),
                              4 * static_cast<int>(expected.size()))
                        << "disk " << disk << " track " << track << " max " << maxIds;
                    for (size_t i = 0; i < expected.size(); ++i) {
                        uint32_t id;
                        std::memcpy(&id, buffer.data() + 4 * i, 4);
                        ASSERT_EQ(id, expected[i]) << "disk " << disk << " track " << track;
                    }
                    ASSERT_EQ(buffer[4 * expected.size()], 0xEE);
                }
                // Half the lookups ask for an ID that the track lists, half for
                // one of a few that real tracks hold.
                const std::vector<uint32_t> listed =
                    at == 0 ? std::vector<uint32_t>{} : referenceListing(image, at, 200);
                for (int lookup = 0; lookup < lookups; ++lookup) {
                    int c = static_cast<int>(random() % 2);
                    int h = static_cast<int>(random() % 2);
                    int r = static_cast<int>(1 + random() % 6);
                    int n = static_cast<int>(1 + random() % 2);
                    if (!listed.empty() && random() % 2 == 0) {
                        const uint32_t id = listed[random() % listed.size()];
                        c = static_cast<int>(id & 0xFF);
                        h = static_cast<int>((id >> 8) & 0xFF);
                        r = static_cast<int>((id >> 16) & 0xFF);
                        n = static_cast<int>(id >> 24);
                    }
                    const int length = static_cast<int>(random() % 320);
                    const Bytes expected =
                        at == 0 ? Bytes{} : referenceLookup(image, at, key(c, h, r, n), length);
                    Bytes buffer(321, 0xEE);
                    ASSERT_EQ(image_.readSector(track, c, h, r, n, buffer.data(), length),
                              static_cast<int>(expected.size()))
                        << "disk " << disk << " track " << track << " id " << c << h << r << n;
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
                    ASSERT_EQ(buffer[expected.size()], 0xEE);

                    const auto location =
                        at == 0 ? std::nullopt : referenceLocation(image, at, key(c, h, r, n));
                    int64_t position = -1;
                    int held = -1;
                    ASSERT_EQ(image_.locateSector(track, c, h, r, n, &position, &held),
                              location.has_value())
                        << "disk " << disk << " track " << track << " id " << c << h << r << n;
                    if (location) {
                        ASSERT_EQ(position, location->first);
                        ASSERT_EQ(held, location->second);
                    }

                    const int first = static_cast<int>(1 + random() % 3);
                    const int last = first + static_cast<int>(random() % 6);
                    image_.setSectorRange(first, last);
                    const int runLength = static_cast<int>(random() % 1500);
                    const Bytes run =
                        referenceRun(image, diskStart, track, c, h, r, n, runLength, first, last);
                    Bytes runBuffer(1501, 0xEE);
                    ASSERT_EQ(image_.readSectors(track, c, h, r, n, runBuffer.data(), runLength),
                              static_cast<int>(run.size()))
                        << "disk " << disk << " track " << track;
                    ASSERT_TRUE(std::equal(run.begin(), run.end(), runBuffer.begin()));
                }
            }
            diskStart += d88test::le32At(image, diskStart + 0x1C);
        }
    }

    d88test::ScratchDir dir_;
    std::string path_;
    DiskImage image_;
};

TEST_F(WalkRules, TheOperationsFollowTheRulesOnTracksThatShareRecords) {
    std::mt19937 random(20261212);
    for (int round = 0; round < 60; ++round) {
        const int disks = 1 + static_cast<int>(random() % 3);
        std::vector<Bytes> built;
        for (int d = 0; d < disks; ++d) {
            built.push_back(randomDisk(random).builder.build());
        }
        Bytes image = d88test::concat(built);
        if (random() % 3 == 0) {
            image.resize(image.size() - std::min<size_t>(image.size() - kHeader, random() % 400));
        }
        openImage(image);
        compareEverything(image, random, 12);
        if (HasFatalFailure()) {
            FAIL() << "round " << round;
        }
    }
}

TEST_F(WalkRules, StartsOnATrackOfMoreThan65535RecordsFollowTheRules) {
    // One chain of 70000 records of a few IDs, whose counts seldom end a walk,
    // and table entries that start on it at random records.
    std::mt19937 random(7);
    DiskBuilder disk;
    std::vector<uint32_t> offsets;
    uint32_t offset = kHeader;
    for (int k = 0; k < 70000; ++k) {
        SectorSpec s;
        s.c = static_cast<uint8_t>(random() % 2);
        s.h = static_cast<uint8_t>(random() % 2);
        s.r = static_cast<uint8_t>(1 + random() % 6);
        s.n = static_cast<uint8_t>(1 + random() % 2);
        const unsigned pick = random() % 5000;
        s.sectorCount = pick == 0 ? 0 : static_cast<uint16_t>(2 + random() % 65534);
        s.data = Bytes(random() % 4, static_cast<uint8_t>(k));
        offsets.push_back(offset);
        offset += 16 + static_cast<uint32_t>(s.data.size());
        disk.addSector(0, std::move(s));
    }
    for (int track = 1; track < 14; ++track) {
        disk.setTrackOffset(track, offsets[random() % offsets.size()]);
    }
    const Bytes image = disk.build();
    openImage(image);
    compareEverything(image, random, 40);
}

// A disk whose track starts lie at any byte of a body of small numbers, so
// that records begin at nearly every byte, walks cross one another's data
// and merge at every depth, and counts of 0 and counts that end walks are
// frequent.
Bytes denseDisk(std::mt19937& random, size_t bodySize) {
    Bytes image(kHeader + bodySize, 0);
    for (size_t i = kHeader; i < image.size(); ++i) {
        const unsigned pick = random() % 20;
        image[i] = pick < 8    ? 0
                   : pick < 12 ? 1
                   : pick < 17 ? static_cast<uint8_t>(2 + random() % 5)
                               : static_cast<uint8_t>(random());
    }
    d88test::putLe32(image, 0x1C, static_cast<uint32_t>(image.size()));
    for (size_t track = 0; track < 14; ++track) {
        const uint32_t start = static_cast<uint32_t>(kHeader + random() % bodySize);
        d88test::putLe32(image, 0x20 + 4 * track, random() % 8 == 0 ? 0 : start);
    }
    return image;
}

TEST_F(WalkRules, DenseOverlappingWalksFollowTheRules) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 40; ++round) {
        const Bytes image = d88test::concat(
            {denseDisk(random, 200 + random() % 3000), denseDisk(random, 200 + random() % 3000)});
        openImage(image);
        compareEverything(image, random, 12);
        if (HasFatalFailure()) {
            FAIL() << "round " << round;
        }
    }
}

// The crafted image of one repeating 16-byte pattern (eight 0x00, eight
// 0xFF): walks from byte offsets 3 to 8 of it never merge with one another,
// run for 65280 or 65535 records, and merge with the later starts of their
// own offset.
TEST_F(WalkRules, WalksOfAPatternStartedAtEveryOffsetFollowTheRules) {
    std::mt19937 random(3);
    const size_t body = 16 * 80000;
    Bytes image(kHeader + body, 0);
    for (size_t i = kHeader; i < image.size(); ++i) {
        image[i] = (i - kHeader) % 16 < 8 ? 0x00 : 0xFF;
    }
    d88test::putLe32(image, 0x1C, static_cast<uint32_t>(image.size()));
    for (size_t track = 0; track < 14; ++track) {
        const size_t block = random() % (body / 16 - 1);
        d88test::putLe32(image, 0x20 + 4 * track,
                         static_cast<uint32_t>(kHeader + 16 * block + 3 + track % 6));
    }
    openImage(image);
    compareEverything(image, random, 4);
}

// ---- Images that are not plain files ----

TEST_F(WalkRules, AnImageReadFromAPipeReadsAsTheFileDoes) {
    std::mt19937 random(11);
    const Bytes image =
        d88test::concat({randomDisk(random).builder.build(), randomDisk(random).builder.build()});
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Written by a child, so that a pipe larger than its buffer cannot block the test.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(fds[0]);
        size_t done = 0;
        while (done < image.size()) {
            const ssize_t n = write(fds[1], image.data() + done, image.size() - done);
            if (n <= 0) {
                _exit(1);
            }
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    const std::string pipePath = "/proc/self/fd/" + std::to_string(fds[0]);
    ASSERT_TRUE(image_.open(pipePath.c_str()));
    close(fds[0]);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(image_.diskCount(), 2);
    compareEverything(image, random, 12);
    EXPECT_FALSE(image_.readFailed());
}

TEST_F(WalkRules, ADirectoryCannotBeOpened) {
    EXPECT_FALSE(image_.open(dir_.path().c_str()));
    EXPECT_FALSE(image_.outOfMemory());
    EXPECT_EQ(image_.diskCount(), 0);
}

TEST_F(WalkRules, AHeaderRewrittenAfterOpenIsReadAsItNowStands) {
    DiskBuilder before;
    before.addStandardTrack(0, 1, 4, 1);
    before.setSectorData(0, 2, Bytes(256, 0xB0));
    DiskBuilder after;
    after.addStandardTrack(0, 1, 2, 1);  // another layout: track 0 moves
    after.addStandardTrack(1, 1, 4, 1);
    after.setTrackOffset(0, d88test::le32At(after.build(), 0x24));
    after.setSectorData(1, 2, Bytes(256, 0xA0));
    openImage(before.build());
    ASSERT_TRUE(image_.selectDisk(0));
    uint8_t buffer[256];
    ASSERT_EQ(image_.readSector(0, 0, 0, 2, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0xB0);
    ASSERT_TRUE(d88test::writeFile(path_, after.build()));
    ASSERT_TRUE(image_.selectDisk(0));
    EXPECT_EQ(image_.readSector(0, 0, 0, 2, 1, buffer, 256), 0) << "track 0 holds C 0 H 1 now";
    ASSERT_EQ(image_.readSector(0, 0, 1, 2, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0xA0);
}

// ---- Memory ----

TEST_F(WalkRules, WithoutMemoryForTheIndexNothingIsFoundAndTheReaderSaysSo) {
    DiskBuilder disk;
    for (int track = 0; track < 10; ++track) {
        disk.addStandardTrack(track, 1, 16, 1);
    }
    openImage(disk.build());
    ASSERT_TRUE(image_.selectDisk(0));
    image_.setMemoryLimit(1000);
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
    EXPECT_EQ(image_.listSectorIds(0, buffer, 256), 0);
    EXPECT_TRUE(image_.outOfMemory());
    // With room for it, the same reader finds everything again.
    image_.setMemoryLimit(SIZE_MAX);
    ASSERT_TRUE(image_.open(path_.c_str()));
    ASSERT_TRUE(image_.selectDisk(0));
    EXPECT_EQ(image_.readSector(9, 4, 1, 16, 1, buffer, 256), 256);
    EXPECT_FALSE(image_.outOfMemory());
}

// ---- Where a sector lies ----

TEST_F(WalkRules, LocateSectorGivesTheDataThatReadSectorReads) {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, 3, 1);
    disk.addStandardTrack(1, 1, 3, 1);
    Bytes image = disk.build();
    image.resize(image.size() - 56);  // the last sector keeps 200 of its 256 bytes
    openImage(image);
    ASSERT_TRUE(image_.selectDisk(0));
    int64_t position = 0;
    int size = 0;
    ASSERT_TRUE(image_.locateSector(0, 0, 0, 2, 1, &position, &size));
    EXPECT_EQ(position, static_cast<int64_t>(kHeader + 16 + 256 + 16));
    EXPECT_EQ(size, 256);
    ASSERT_TRUE(image_.locateSector(1, 0, 1, 3, 1, &position, &size));
    EXPECT_EQ(size, 200);
    EXPECT_EQ(position + size, static_cast<int64_t>(image.size()));
    EXPECT_FALSE(image_.locateSector(1, 0, 1, 4, 1, &position, &size));
    EXPECT_FALSE(image_.locateSector(2, 0, 1, 1, 1, &position, &size));
}

}  // namespace

namespace {

// ---- Read errors ----

// Three disks of two tracks of four 256-byte sectors each.
Bytes threeDisks() {
    std::vector<Bytes> disks;
    for (int d = 0; d < 3; ++d) {
        DiskBuilder disk;
        disk.addStandardTrack(0, 1, 4, 1).addStandardTrack(1, 1, 4, 1);
        disks.push_back(disk.build());
    }
    return d88test::concat(disks);
}

class ReadErrors : public WalkRules {
  protected:
    void SetUp() override {
        image = threeDisks();
        diskSize = d88test::le32At(image, 0x1C);
        path_ = dir_.file("image.d88");
        ASSERT_TRUE(d88test::writeFile(path_, image));
    }
    // Where the header of sector R of track t of disk d lies.
    int64_t sectorHeader(int d, int t, int r) const {
        return d * diskSize + kHeader + (t * 4 + (r - 1)) * (16 + 256);
    }

    Bytes image;
    int64_t diskSize = 0;
};

TEST_F(ReadErrors, AnErrorInATrackIsToldOnlyOnTheDiskWhoseTracksItCut) {
    const d88test::ReadFault fault(sectorHeader(2, 1, 3), sectorHeader(2, 1, 3) + 16);
    ASSERT_TRUE(image_.open(path_.c_str()));
    ASSERT_EQ(image_.diskCount(), 3);
    EXPECT_FALSE(image_.readFailed());
    uint8_t buffer[256];
    for (const int d : {0, 1}) {
        ASSERT_TRUE(image_.selectDisk(d));
        EXPECT_EQ(image_.readSector(1, 0, 1, 4, 1, buffer, 256), 256);
        EXPECT_FALSE(image_.readFailed()) << "disk " << d;
    }
    ASSERT_TRUE(image_.selectDisk(2));
    EXPECT_EQ(image_.readSector(0, 0, 0, 4, 1, buffer, 256), 256);
    EXPECT_FALSE(image_.readFailed()) << "track 0 of disk 2 lies before the error";
    EXPECT_EQ(image_.readSector(1, 0, 1, 2, 1, buffer, 256), 256);
    EXPECT_TRUE(image_.readFailed()) << "the walk of track 1 was cut";
    EXPECT_EQ(image_.readSector(1, 0, 1, 3, 1, buffer, 256), 0);
}

TEST_F(ReadErrors, AnErrorInSectorDataGivesTheBytesBeforeIt) {
    const d88test::ReadFault fault(sectorHeader(1, 0, 2) + 16 + 100,
                                   sectorHeader(1, 0, 2) + 16 + 101);
    ASSERT_TRUE(image_.open(path_.c_str()));
    ASSERT_TRUE(image_.selectDisk(1));
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_FALSE(image_.readFailed());
    EXPECT_EQ(image_.readSector(0, 0, 0, 2, 1, buffer, 256), 100);
    EXPECT_TRUE(image_.readFailed());
    ASSERT_TRUE(image_.selectDisk(0));
    EXPECT_FALSE(image_.readFailed()) << "a new disk starts afresh";
}

TEST_F(ReadErrors, AnErrorInTheDiskChainEndsItAndIsTold) {
    const d88test::ReadFault fault(diskSize + 0x1C, diskSize + 0x20);
    ASSERT_TRUE(image_.open(path_.c_str()));
    EXPECT_EQ(image_.diskCount(), 1);
    EXPECT_TRUE(image_.readFailed());
}

}  // namespace
