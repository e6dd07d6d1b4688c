// The reader over images made with the builder: the disk chain, selection,
// the track table, sector lookup and its stopping rules, run reads and
// listings, and what happens where an image ends early.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "casename.h"
#include "d88builder.h"
#include "diskimage.h"
#include "runprogram.h"

namespace {

using d88test::Bytes;
using d88test::DiskBuilder;
using d88test::SectorSpec;

// Size of a disk header: 688 bytes. The track table starts at 0x20 with 4-byte little-endian
// offsets (see the read at 720), so it has room for (0x2B0 - 0x20) / 4 = 164 entries, indexes 0 to
// 163. The builder puts track 0's first record right after the header, at this offset.
constexpr size_t kHeader = 0x2B0;

// Each test gets a fresh reader and a scratch directory. A reader must have a disk selected before
// readSector or listSectorIds can return anything; a failed selection leaves none selected.
class ReaderTest : public ::testing::Test {
  protected:
    // Writes the image into a scratch file and opens it.
    void openImage(const Bytes& bytes) {
        // The path is kept so that a test can change the file after it was opened (see the
        // truncate at 189).
        path_ = dir_.file("image.d88");
        ASSERT_TRUE(d88test::writeFile(path_, bytes));
        ASSERT_TRUE(image_.open(path_.c_str()));
    }
    // Builds an image of just this one disk and selects it, so that the test can read at once.
    void openDisk(const DiskBuilder& disk) {
        openImage(disk.build());
        ASSERT_TRUE(image_.selectDisk(0));
    }

    d88test::ScratchDir dir_;
    std::string path_;
    DiskImage image_;
};

// A disk of a header and no tracks. The test at 238 shows such an image is exactly kHeader bytes
// long.
Bytes emptyDisk() {
    return DiskBuilder().build();
}

// Only the header's disk-size field is set to `size`. The bytes written stay one bare header, so
// the field and the real length can disagree.
Bytes diskOfSize(uint32_t size) {
    DiskBuilder disk;
    disk.setDiskSize(size);
    return disk.build();
}

// A single standard track 0 of `count` sectors of 256 bytes, R 1 upward.
DiskBuilder oneTrack(int count = 16) {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, count, 1);
    return disk;
}

// ---- The disk chain ----

struct ChainCase {
    const char* what;
    Bytes image;
    int disks;
};

// Each case gives a whole file and the number of disks the reader should count when it opens it.
class DiskChain : public ReaderTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(DiskChain, CountsTheDisksOfTheChain) {
    openImage(GetParam().image);
    EXPECT_EQ(image_.diskCount(), GetParam().disks) << GetParam().what;
}

// The tail bytes are 0x5A and are not a valid disk. The cases below show that 688 such bytes are
// still counted as one more disk, while 687 are not.
Bytes withTail(Bytes image, size_t extra) {
    image.resize(image.size() + extra, 0x5A);
    return image;
}

// Each copy is exactly one header, so disk k starts at k * 688.
Bytes disks(int count) {
    std::vector<Bytes> all(static_cast<size_t>(count), emptyDisk());
    return d88test::concat(all);
}

// In worked cases, 687 bytes are too short for a header and give 0 disks, while 2 * 688 + 688
// bytes give 3. A disk-size field of 0 is expected to give 64 disks, the same cap that 65 real
// disks hit. A size past the end of the file, or any size of 2^31 or more, ends the chain after
// the first disk, even when a valid header follows.
INSTANTIATE_TEST_SUITE_P(
    Reader, DiskChain,
    ::testing::Values(ChainCase{"empty file", {}, 0}, ChainCase{"687 bytes", Bytes(687, 0), 0},
                      ChainCase{"one exact header", emptyDisk(), 1},
                      ChainCase{"two exact disks", disks(2), 2},
                      ChainCase{"687 bytes after the last disk", withTail(disks(2), 687), 2},
                      ChainCase{"688 bytes after the last disk", withTail(disks(2), 688), 3},
                      ChainCase{"size 0 repeats the disk", diskOfSize(0), 64},
                      ChainCase{"size beyond the file", withTail(diskOfSize(100000), 700), 1},
                      ChainCase{"65 disks", disks(65), 64},
                      ChainCase{"size of 2^31 ends the chain",
                                d88test::concat({diskOfSize(0x80000000u), emptyDisk()}), 1},
                      ChainCase{"size of 2^32 - 1 ends the chain",
                                d88test::concat({diskOfSize(0xFFFFFFFFu), emptyDisk()}), 1}),
    d88test::CaseNumber());

TEST_F(ReaderTest, OpenFailsForAMissingFileAndLeavesNoFileOpen) {
    // A failed open must leave the reader with no disks, so selection fails as well.
    EXPECT_FALSE(image_.open(dir_.file("missing.d88").c_str()));
    EXPECT_EQ(image_.diskCount(), 0);
    EXPECT_FALSE(image_.selectDisk(0));
}

TEST_F(ReaderTest, OpenWithNullPathAndCloseOnlyReset) {
    // close succeeds even with no file open, and a second close succeeds too.
    EXPECT_TRUE(image_.close());
    EXPECT_TRUE(image_.close());
    openImage(disks(2));
    // A null path is accepted and returns true, but it only resets the reader: the two disks
    // opened above are gone, and the media type reads -1.
    EXPECT_TRUE(image_.open(nullptr));
    EXPECT_EQ(image_.diskCount(), 0);
    EXPECT_EQ(image_.mediaType(), -1);
    EXPECT_FALSE(image_.selectDisk(0));
}

// ---- Selecting a disk ----

TEST_F(ReaderTest, SelectsOnlyDisksOfTheTable) {
    DiskBuilder disk = oneTrack();
    // One builder built three times gives three identical disks laid end to end.
    openImage(d88test::concat({disk.build(), disk.build(), disk.build()}));
    ASSERT_EQ(image_.diskCount(), 3);
    uint8_t buffer[256];
    EXPECT_TRUE(image_.selectDisk(2));
    EXPECT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    // 3 equals the disk count and -1 is negative, so both are outside the table. A failed select
    // also drops the disk that was selected before: disk 2 read fine above, yet now reads and
    // listings give 0.
    for (int bad : {3, -1}) {
        EXPECT_FALSE(image_.selectDisk(bad));
        EXPECT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 0) << bad;
        EXPECT_EQ(image_.listSectorIds(0, buffer, 256), 0) << bad;
    }
}

TEST_F(ReaderTest, EachDiskReadsItsOwnTracks) {
    // Both disks put track 0 at their own kHeader. Reading 0x22 from disk 1 shows that track
    // offsets count from the start of their own disk, not from the start of the file.
    DiskBuilder first;
    first.addStandardTrack(0, 1, 1, 1).setSectorData(0, 1, Bytes(256, 0x11));
    DiskBuilder second;
    second.addStandardTrack(0, 1, 1, 1).setSectorData(0, 1, Bytes(256, 0x22));
    openImage(d88test::concat({first.build(), second.build()}));
    uint8_t buffer[256];
    ASSERT_TRUE(image_.selectDisk(1));
    ASSERT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0x22);
    ASSERT_TRUE(image_.selectDisk(0));
    ASSERT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0x11);
}

struct NameCase {
    std::string stored;
    std::string expected;
};

class DiskName : public ReaderTest, public ::testing::WithParamInterface<NameCase> {};

// The header's name field holds up to 16 bytes. The reader returns them up to the first zero byte
// or to the sixteenth byte, whichever comes first.
TEST_P(DiskName, ComesBackUpToTheFirstZeroOrSixteenBytes) {
    DiskBuilder disk;
    disk.setName(GetParam().stored);
    openDisk(disk);
    EXPECT_EQ(std::string(image_.diskName()), GetParam().expected);
}

// 16 letters come back whole, while the 17th letter is dropped. An embedded zero cuts the name to
// "AB". Bytes above 0x7F pass through unchanged, and an empty name stays empty.
INSTANTIATE_TEST_SUITE_P(Reader, DiskName,
                         ::testing::Values(NameCase{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
                                           NameCase{"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"},
                                           NameCase{std::string("AB\0CD", 5), "AB"},
                                           NameCase{"\x83\x65\x83\x58", "\x83\x65\x83\x58"},
                                           NameCase{"", ""}),
                         d88test::CaseNumber());

TEST_F(ReaderTest, MediaTypeComesBackUnchangedAndIsGoneAfterClose) {
    // openDisk rewrites and reopens the same path each time, so this also checks that each open
    // replaces the media type. The values come back as ints from 0 to 255; -1 is kept to mean that
    // no disk is open.
    for (const int media : {0x00, 0x10, 0x20, 0xFF}) {
        DiskBuilder disk;
        disk.setMediaType(static_cast<uint8_t>(media));
        openDisk(disk);
        EXPECT_EQ(image_.mediaType(), media);
    }
    image_.close();
    EXPECT_EQ(image_.mediaType(), -1);
}

TEST_F(ReaderTest, ADiskWhoseHeaderIsGoneHasNoTracks) {
    openImage(d88test::concat({oneTrack().build(), oneTrack().build()}));
    ASSERT_EQ(image_.diskCount(), 2);
    // The file shrinks after the disk table was built.
    const off_t firstDisk = static_cast<off_t>(oneTrack().build().size());
    // The disk table was built at open time. The file now ends 100 bytes into disk 1's 688-byte
    // header, so disk 1 is still in the table and can be selected, but its header cannot be read.
    ASSERT_EQ(truncate(path_.c_str(), firstDisk + 100), 0);
    EXPECT_TRUE(image_.selectDisk(1));
    uint8_t buffer[256];
    // With no header, the disk has no tracks and no name.
    EXPECT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
    EXPECT_EQ(image_.listSectorIds(0, buffer, 256), 0);
    EXPECT_EQ(std::string(image_.diskName()), "");
}

// ---- The track table ----

struct TrackCase {
    const char* what;
    int track;
    std::optional<uint32_t> offset;    // replaces track 0's entry; 1 stands for disk size + 1
    std::optional<uint32_t> diskSize;  // replaces the disk size
    bool found;
};

class TrackTable : public ReaderTest, public ::testing::WithParamInterface<TrackCase> {};

// oneTrack(1) is 688 + 272 = 960 bytes, so the special value 1 puts track 0 at offset 961, one
// byte past the disk's end.
TEST_P(TrackTable, DecidesWhichTracksExist) {
    const TrackCase& tc = GetParam();
    DiskBuilder disk = oneTrack(1);
    const uint32_t size = static_cast<uint32_t>(disk.build().size());
    if (tc.offset) {
        disk.setTrackOffset(0, *tc.offset == 1 ? size + 1 : *tc.offset);
    }
    if (tc.diskSize) {
        disk.setDiskSize(*tc.diskSize);
    }
    openDisk(disk);
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(tc.track, 0, 0, 1, 1, buffer, 256), tc.found ? 256 : 0) << tc.what;
    // Each listed ID takes 4 bytes, so a track of one record lists 4 bytes.
    EXPECT_EQ(image_.listSectorIds(tc.track, buffer, 256), tc.found ? 4 : 0) << tc.what;
}

// An offset of 0 means the track is absent. An offset greater than the disk size is rejected, and
// so are track indexes outside 0..163. Offsets of 2^31 or more are rejected even when the disk
// size is the largest value below 2^31. A disk size of 2^31 or more hides even a valid track 0.
INSTANTIATE_TEST_SUITE_P(
    Reader, TrackTable,
    ::testing::Values(TrackCase{"present", 0, {}, {}, true},
                      TrackCase{"offset 0", 0, 0u, {}, false},
                      TrackCase{"offset beyond the disk size", 0, 1u, {}, false},
                      TrackCase{"track index 164", 164, {}, {}, false},
                      TrackCase{"track index -1", -1, {}, {}, false},
                      TrackCase{"offset of 2^31", 0, 0x80000000u, 0x7FFFFFFFu, false},
                      TrackCase{"offset of 2^32 - 16", 0, 0xFFFFFFF0u, 0x7FFFFFFFu, false},
                      TrackCase{"disk size of 2^31", 0, {}, 0x80000000u, false},
                      TrackCase{"disk size of 2^32 - 1", 0, {}, 0xFFFFFFFFu, false}),
    d88test::CaseNumber());

TEST_F(ReaderTest, ATrackAtExactlyTheDiskSizeIsReadFromRightAfterTheDisk) {
    DiskBuilder disk;
    // The image is only this header, so the offset equals the disk size. Only an offset greater
    // than the size is rejected, which lets this track be read from the bytes that follow the
    // disk.
    disk.setTrackOffset(0, kHeader);
    Bytes image = disk.build();
    ASSERT_EQ(image.size(), kHeader);
    DiskBuilder carrier = oneTrack(1);
    const Bytes track = carrier.build();
    image.insert(image.end(), track.begin() + kHeader, track.end());  // 16 + 256 bytes: no disk
    openImage(image);
    // The 272 appended bytes are too short to be a second disk header, so the chain still holds
    // one disk.
    ASSERT_EQ(image_.diskCount(), 1);
    ASSERT_TRUE(image_.selectDisk(0));
    uint8_t buffer[256];
    ASSERT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(Bytes(buffer, buffer + 256), d88test::sectorPattern(0, 1, 256));
}

// ---- Finding a sector ----

TEST_F(ReaderTest, ReadSectorReturnsTheSmallerOfDataSizeAndLength) {
    openDisk(oneTrack());
    const Bytes expected = d88test::sectorPattern(0, 5, 256);
    // The returned count is min(length, 256). Nothing past that count is written, and a length of
    // 0 reads 0 bytes.
    for (const int length : {512, 256, 100, 1, 0}) {
        std::array<uint8_t, 600> buffer;
        buffer.fill(0xEE);
        const int want = std::min(length, 256);
        ASSERT_EQ(image_.readSector(0, 0, 0, 5, 1, buffer.data(), length), want) << length;
        EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + want, buffer.begin()));
        EXPECT_EQ(buffer[static_cast<size_t>(want)], 0xEE) << "wrote past the bytes read";
    }
    uint8_t guard = 0xEE;
    // A negative length reads nothing and leaves the buffer untouched.
    EXPECT_EQ(image_.readSector(0, 0, 0, 5, 1, &guard, -1), 0);
    EXPECT_EQ(guard, 0xEE);
}

TEST_F(ReaderTest, ASectorIsFoundOnlyByAllFourIdBytes) {
    DiskBuilder disk;
    disk.addTrack(0, 3, 1, 7, 1, 2);  // C 3, H 1, R 7, N 2
    openDisk(disk);
    uint8_t buffer[512];
    EXPECT_EQ(image_.readSector(0, 3, 1, 7, 2, buffer, 512), 512);
    // Each miss changes one of C, H, R, N. The last two show that the IDs are compared as ints,
    // not by their low byte: 259 has the low byte 3 and -254 has the low byte 2, yet both miss.
    const std::array<std::array<int, 4>, 6> misses{{{0, 1, 7, 2},
                                                    {3, 0, 7, 2},
                                                    {3, 1, 6, 2},
                                                    {3, 1, 7, 3},
                                                    {3 + 256, 1, 7, 2},
                                                    {3, 1, 7, -254}}};
    for (const auto& id : misses) {
        EXPECT_EQ(image_.readSector(0, id[0], id[1], id[2], id[3], buffer, 512), 0)
            << id[0] << " " << id[1] << " " << id[2] << " " << id[3];
    }
}

TEST_F(ReaderTest, TheFirstOfTwoRecordsWithTheSameIdWins) {
    DiskBuilder disk;
    // The SectorSpec fields run C, H, R, N, sector count, stated data size, data. An empty field
    // is left for the builder to fill in.
    disk.addSector(0, {0, 0, 1, 1, {}, {}, Bytes(256, 0x01)});
    disk.addSector(0, {0, 0, 1, 1, {}, {}, Bytes(256, 0x02)});
    openDisk(disk);
    uint8_t buffer[256];
    ASSERT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    // The walk returns the first matching record and never looks at the second.
    EXPECT_EQ(buffer[0], 0x01);
}

// Every record, including the one with R 1, has a count of 0. The count is checked before the ID,
// so even the first record is not found.
TEST_F(ReaderTest, SectorCountZeroEndsTheSearchAtOnce) {
    DiskBuilder disk = oneTrack(4);
    for (SectorSpec& s : disk.track(0)) {
        s.sectorCount = 0;
    }
    openDisk(disk);
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 0);
}

TEST_F(ReaderTest, TheSearchEndsAtTheRecordWhoseOwnCountIsItsPosition) {
    // Counts 5, 5, 3, 5: the walk stops after the third record.
    DiskBuilder disk = oneTrack(4);
    // The ID match is tested before the stop, so R 3 is still found as the third record, while R 4
    // is never reached.
    const uint16_t counts[] = {5, 5, 3, 5};
    for (int i = 0; i < 4; ++i) {
        disk.track(0)[static_cast<size_t>(i)].sectorCount = counts[i];
    }
    openDisk(disk);
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(0, 0, 0, 3, 1, buffer, 256), 256);
    EXPECT_EQ(image_.readSector(0, 0, 0, 4, 1, buffer, 256), 0);
}

TEST_F(ReaderTest, RecordsAreSkippedByTheirDataSizeField) {
    // The first record claims 16 data bytes but stores 16 + a whole fake
    // record: the walk must land on the fake record, not on the real second one.
    DiskBuilder fake;
    // This record is built on its own disk only so that its 16-byte header and its 256 data bytes
    // can be copied into another record's data.
    fake.addSector(0, {9, 9, 9, 1, 2, {}, Bytes(256, 0x99)});
    const Bytes fakeBytes = fake.build();
    Bytes padding(16, 0);
    padding.insert(padding.end(), fakeBytes.begin() + kHeader, fakeBytes.end());
    DiskBuilder disk;
    // The stated size is 16, so the walk moves 16 + 16 = 32 bytes from this header and lands on
    // the planted header with ID 9 9 9 1. That planted record is the second one walked and its
    // count is 2, so the walk ends there and the real R 2 after it is never reached.
    disk.addSector(0, {0, 0, 1, 1, 2, 16, padding});
    disk.addSector(0, {0, 0, 2, 1, 2, {}, Bytes(256, 0x22)});
    openDisk(disk);
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(0, 9, 9, 9, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0x99);
    EXPECT_EQ(image_.readSector(0, 0, 0, 2, 1, buffer, 256), 0);
}

// ---- Lookups repeated on the same or on other tracks ----

TEST_F(ReaderTest, LookupsAlternatingBetweenTracksAndDisksReadTheRightSectors) {
    DiskBuilder first;
    first.addStandardTrack(0, 1, 16, 1).addStandardTrack(1, 1, 16, 1);
    // Two table entries may point at the same bytes, so track 5 reads exactly as track 0 does,
    // with H 0.
    first.setTrackOffset(5, 0x2B0);  // track 5 is track 0 again
    DiskBuilder second;
    second.addStandardTrack(0, 1, 16, 1).setSectorData(0, 3, Bytes(256, 0x77));
    openImage(d88test::concat({first.build(), second.build()}));
    uint8_t buffer[256];
    // The second round repeats the same lookups after a switch to disk 1, so each result must not
    // depend on the lookups made before it.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(image_.selectDisk(0));
        for (const int track : {0, 1, 5, 0}) {
            // From the builder's layout, standard track t holds C t / 2 and H t % 2, so track 1 is
            // C 0, H 1.
            ASSERT_EQ(image_.readSector(track, 0, track == 1 ? 1 : 0, 3, 1, buffer, 256), 256);
            EXPECT_EQ(Bytes(buffer, buffer + 256),
                      d88test::sectorPattern(track == 1 ? 1 : 0, 3, 256));
        }
        ASSERT_TRUE(image_.selectDisk(1));
        ASSERT_EQ(image_.readSector(0, 0, 0, 3, 1, buffer, 256), 256);
        EXPECT_EQ(buffer[0], 0x77);
    }
}

TEST_F(ReaderTest, ASecondImageOpenedByTheSameReaderIsReadAfresh) {
    DiskBuilder a = oneTrack();
    a.setSectorData(0, 1, Bytes(256, 0xAA));
    DiskBuilder b = oneTrack();
    b.setSectorData(0, 1, Bytes(256, 0xBB));
    uint8_t buffer[256];
    openDisk(a);
    ASSERT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0xAA);
    const std::string other = dir_.file("other.d88");
    ASSERT_TRUE(d88test::writeFile(other, b.build()));
    // The second open replaces the first file without a close in between, and disk 0's data then
    // comes from the new file.
    ASSERT_TRUE(image_.open(other.c_str()));
    ASSERT_TRUE(image_.selectDisk(0));
    ASSERT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 256);
    EXPECT_EQ(buffer[0], 0xBB);
}

// Records without data whose sector counts never end the walk (record 1 says
// 2, every later one says 1), with the named sectors put at given positions.
DiskBuilder endlessTrack(int records, const std::map<int, SectorSpec>& placed) {
    // The counts never end the walk: record 1 says 2, and each later record k says 1, which never
    // equals k. A placed record replaces the default record at its position.
    DiskBuilder disk;
    for (int k = 1; k <= records; ++k) {
        // The default record has ID 0 0 0 0 and no data, so looking up R 1 or more only ever
        // matches a placed record.
        SectorSpec s{0, 0, 0, 0, static_cast<uint16_t>(k == 1 ? 2 : 1), {}, {}};
        if (const auto it = placed.find(k); it != placed.end()) {
            s = it->second;
        }
        disk.addSector(0, s);
    }
    return disk;
}

TEST_F(ReaderTest, ATrackLongerThanAnyCountCanEndIsStillSearchedToItsEnd) {
    // 70000 records is more than a 16-bit count can reach. R 8 sits at record 69000 and is still
    // found. Record 69500 has a count of 0, which ends the walk before R 9 at 69999. R 4 exists
    // nowhere, so its lookup walks as far as that count of 0 and returns 0.
    DiskBuilder disk = endlessTrack(70000, {{3, {0, 0, 3, 1, 1, {}, Bytes(256, 0x03)}},
                                            {69999, {0, 0, 9, 1, 1, {}, Bytes(256, 0x09)}},
                                            {69000, {0, 0, 8, 1, 1, {}, Bytes(256, 0x08)}},
                                            {69500, {0, 0, 7, 1, 0, {}, Bytes(256, 0x07)}}});
    openDisk(disk);
    uint8_t buffer[256];
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(image_.readSector(0, 0, 0, 9, 1, buffer, 256), 0) << "after a count of 0";
        ASSERT_EQ(image_.readSector(0, 0, 0, 8, 1, buffer, 256), 256);
        EXPECT_EQ(buffer[0], 0x08);
        ASSERT_EQ(image_.readSector(0, 0, 0, 3, 1, buffer, 256), 256);
        EXPECT_EQ(buffer[0], 0x03);
        EXPECT_EQ(image_.readSector(0, 0, 0, 4, 1, buffer, 256), 0);
    }
}

TEST_F(ReaderTest, TheWalkStopsAtRecord65535WhenItsCountSaysSo) {
    // Record 65535's count equals its position, so the walk stops right after it. R 5 is found,
    // and R 6 at record 65536 is not.
    DiskBuilder disk = endlessTrack(65536, {{65535, {0, 0, 5, 1, 65535, {}, Bytes(256, 0x05)}},
                                            {65536, {0, 0, 6, 1, 1, {}, Bytes(256, 0x06)}}});
    openDisk(disk);
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(0, 0, 0, 5, 1, buffer, 256), 256);
    EXPECT_EQ(image_.readSector(0, 0, 0, 6, 1, buffer, 256), 0);
}

// ---- Where the image ends inside a track ----

TEST_F(ReaderTest, ShortDataComesBackAsTheBytesTheFileHolds) {
    // The image is 688 + 2 * 272 = 1232 bytes. Removing 56 bytes leaves R 2 with 256 - 56 = 200
    // data bytes.
    Bytes image = oneTrack(2).build();
    image.resize(image.size() - 56);  // sector 2 keeps 200 of its 256 bytes
    openImage(image);
    ASSERT_TRUE(image_.selectDisk(0));
    std::array<uint8_t, 256> buffer;
    buffer.fill(0xEE);
    EXPECT_EQ(image_.readSector(0, 0, 0, 2, 1, buffer.data(), 256), 200);
    EXPECT_EQ(buffer[200], 0xEE);
    // In a run, a sector that comes back short ends the run and adds nothing. Asking for 512 bytes
    // still returns only R 1's 256.
    image_.setSectorRange(1, 16);
    EXPECT_EQ(image_.readSectors(0, 0, 0, 1, 1, buffer.data(), 256), 256);
    std::array<uint8_t, 512> run;
    EXPECT_EQ(image_.readSectors(0, 0, 0, 1, 1, run.data(), 512), 256);
}

TEST_F(ReaderTest, AHeaderCutShortEndsTheWalk) {
    Bytes image = oneTrack(3).build();
    // The image is 688 + 3 * 272 = 1504 bytes. Cutting 264 bytes leaves the third header with 8 of
    // its 16 bytes, and a header that cannot be read whole ends the walk.
    image.resize(image.size() - 256 - 8);  // the third header keeps 8 of its 16 bytes
    openImage(image);
    ASSERT_TRUE(image_.selectDisk(0));
    uint8_t buffer[256];
    EXPECT_EQ(image_.readSector(0, 0, 0, 2, 1, buffer, 256), 256);
    EXPECT_EQ(image_.readSector(0, 0, 0, 3, 1, buffer, 256), 0);
    // The listing keeps the two whole headers, which makes 8 bytes.
    EXPECT_EQ(image_.listSectorIds(0, buffer, 256), 8);
}

// ---- Reading a run ----

TEST_F(ReaderTest, ARunMovesOnToTheNextTrackAfterTheLastSectorOfTheRange) {
    DiskBuilder disk;
    for (int track = 0; track < 4; ++track) {
        // These are 4 tracks of R 1 to 9 with N 2, so each sector holds 512 bytes.
        disk.addStandardTrack(track, 1, 9, 2);
    }
    openDisk(disk);
    image_.setSectorRange(1, 9);
    Bytes run(3072);
    // 3072 bytes is six sectors. After R 9, the run goes on at R 1 of the next track, C 0 H 1: R 7
    // to 9, then R 1 to 3.
    ASSERT_EQ(image_.readSectors(0, 0, 0, 7, 2, run.data(), 3072), 3072);
    Bytes expected;
    for (const auto& [track, r] :
         std::array<std::pair<int, int>, 6>{{{0, 7}, {0, 8}, {0, 9}, {1, 1}, {1, 2}, {1, 3}}}) {
        const Bytes s = d88test::sectorPattern(track, r, 512);
        expected.insert(expected.end(), s.begin(), s.end());
    }
    EXPECT_EQ(run, expected);
}

TEST_F(ReaderTest, ARunFromHeadOneMovesToTheNextCylinder) {
    DiskBuilder disk;
    disk.addStandardTrack(3, 1, 9, 2);  // C 1, H 1
    disk.addStandardTrack(4, 1, 9, 2);  // C 2, H 0
    openDisk(disk);
    image_.setSectorRange(1, 9);
    Bytes run(1024);
    // From C 1 H 1 R 9, the next sector is R 1 on track 4, which is C 2 H 0.
    ASSERT_EQ(image_.readSectors(3, 1, 1, 9, 2, run.data(), 1024), 1024);
    EXPECT_EQ(Bytes(run.begin() + 512, run.end()), d88test::sectorPattern(4, 1, 512));
}

TEST_F(ReaderTest, TheDefaultRangeEndsAtSixteen) {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, 16, 1);
    disk.addStandardTrack(1, 1, 16, 1);
    openDisk(disk);
    Bytes run(512);
    // With no setSectorRange call, the last sector of the range is 16. R 16 is followed by track
    // 1's R 1.
    ASSERT_EQ(image_.readSectors(0, 0, 0, 16, 1, run.data(), 512), 512);
    EXPECT_EQ(Bytes(run.begin() + 256, run.end()), d88test::sectorPattern(1, 1, 256));
}

TEST_F(ReaderTest, ARunCountsOnlyWholeSectorsAndNeverWritesPastTheLength) {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, 9, 2);
    disk.track(0)[3].data.resize(500);  // R 4 is short of its 512 bytes
    openDisk(disk);
    image_.setSectorRange(1, 9);
    std::array<uint8_t, 2100> buffer;
    buffer.fill(0xEE);
    // R 1 gives 512 bytes, then R 2 fills the remaining 488. The length caps the copy, even inside
    // a sector.
    EXPECT_EQ(image_.readSectors(0, 0, 0, 1, 2, buffer.data(), 1000), 1000);
    EXPECT_EQ(buffer[1000], 0xEE);
    // 2048 bytes would be four sectors, but R 4 holds 500 of its 512 bytes, so the run stops after
    // R 3: 3 * 512 = 1536.
    EXPECT_EQ(image_.readSectors(0, 0, 0, 1, 2, buffer.data(), 2048), 1536);
    EXPECT_EQ(buffer[2048], 0xEE);
    EXPECT_EQ(image_.readSectors(0, 0, 0, 1, 2, buffer.data(), 0), 0);
}

TEST_F(ReaderTest, SizeCodesWithoutAThirtyTwoBitSizeStayInTheBuffer) {
    DiskBuilder disk;
    // The N of 30 goes with a record that stores only 100 bytes.
    disk.addSector(0, {0, 0, 1, 30, {}, {}, Bytes(100, 0x30)});
    openDisk(disk);
    std::array<uint8_t, 101> buffer;
    buffer.fill(0xEE);
    // The run returns the record's 100 stored bytes and writes nothing past the length.
    EXPECT_EQ(image_.readSectors(0, 0, 0, 1, 30, buffer.data(), 100), 100);
    EXPECT_EQ(buffer[100], 0xEE);
    // These N values lie outside 0..255, and for them the run returns 0.
    for (const int n : {-1, 256, 1000}) {
        EXPECT_EQ(image_.readSectors(0, 0, 0, 1, n, buffer.data(), 100), 0) << n;
    }
}

// ---- Listing a track ----

TEST_F(ReaderTest, ListsIdsInTrackOrderUpToTheLength) {
    DiskBuilder disk;
    // This is 9 records, C 0 H 0 R 1 to 9, N 2. The fifth record is then given C 7.
    disk.addTrack(0, 0, 0, 1, 9, 2);
    disk.track(0)[4].c = 7;
    openDisk(disk);
    std::array<uint8_t, 40> ids;
    ids.fill(0xEE);
    // 9 IDs of 4 bytes make 36 bytes, and the 4 bytes of spare room stay untouched.
    ASSERT_EQ(image_.listSectorIds(0, ids.data(), 40), 36);
    EXPECT_EQ(ids[36], 0xEE);
    SectorId fifth;
    // The listing lays each ID out as C, H, R, N in 4 bytes, which matches SectorId, so the fifth
    // ID starts at byte 16.
    std::memcpy(&fifth, ids.data() + 16, 4);
    EXPECT_EQ(fifth.c, 7);
    EXPECT_EQ(fifth.r, 5);
    EXPECT_EQ(fifth.n, 2);
    EXPECT_EQ(image_.listSectorIds(0, ids.data(), 16), 16);
    ids.fill(0xEE);
    // 10 bytes have room for only two whole IDs. The listing writes 8 bytes and no partial third
    // ID.
    EXPECT_EQ(image_.listSectorIds(0, ids.data(), 10), 8);
    EXPECT_EQ(ids[8], 0xEE) << "a partial ID was written";
}

TEST_F(ReaderTest, ListingIgnoresSectorCountZeroUntilTheBufferIsFull) {
    DiskBuilder disk = oneTrack(70);
    for (SectorSpec& s : disk.track(0)) {
        s.sectorCount = 0;
    }
    openDisk(disk);
    uint8_t ids[256];
    // The listing does not stop at a count of 0, so it fills all 256 bytes with 64 IDs out of the
    // 70 records.
    EXPECT_EQ(image_.listSectorIds(0, ids, 256), 256);
    // Byte 2 of the 64th ID is its R, and R runs from 1, so it holds 64.
    EXPECT_EQ(ids[63 * 4 + 2], 64);
}

TEST_F(ReaderTest, ListingStopsAtTheRecordWhoseCountIsItsPosition) {
    DiskBuilder disk = oneTrack(5);
    // The second record's count equals its position, so the listing stops after it: 2 IDs make 8
    // bytes.
    disk.track(0)[1].sectorCount = 2;
    openDisk(disk);
    uint8_t ids[256];
    EXPECT_EQ(image_.listSectorIds(0, ids, 256), 8);
}

// ---- Where the image's structure lies ----

// Disk 0: track 0 of three records of 256 bytes, the first two of sector
// count 0 (a lookup stops at once; the listing goes on to the third, of
// count 3), and track 1 starting inside the data of track 0's second record,
// at a record header planted there (one record, no data). Disk 1: one
// track of one record.
struct StructureImage {
    Bytes bytes;
    int64_t disk1 = 0;
    // Both fields are absolute offsets in the file.
    int64_t hidden = 0;  // the planted record of disk 0 track 1
};

StructureImage structureImage() {
    DiskBuilder first;
    first.addStandardTrack(0, 1, 3, 1);
    first.track(0)[0].sectorCount = 0;
    first.track(0)[1].sectorCount = 0;
    Bytes data(256, 0x11);
    // The planted header has ID 9 9 9 1 and a count of 1, and its size bytes 14 and 15 are 0, so
    // this record has no data.
    const uint8_t planted[16] = {9, 9, 9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(planted), std::end(planted), data.begin() + 100);
    first.setSectorData(0, 2, data);
    // The offset is 688 + 272 (R 1) + 16 (R 2's header) + 100 = 1076, which points at the planted
    // header.
    first.setTrackOffset(1, kHeader + 272 + 16 + 100);
    DiskBuilder second;
    second.addStandardTrack(0, 1, 1, 1);
    StructureImage image;
    const Bytes firstBytes = first.build();
    image.bytes = d88test::concat({firstBytes, second.build()});
    image.disk1 = static_cast<int64_t>(firstBytes.size());
    image.hidden = kHeader + 272 + 16 + 100;
    return image;
}

TEST_F(ReaderTest, TheStructureIsEveryDiskHeaderAndEveryRecordAWalkReaches) {
    const StructureImage s = structureImage();
    const int64_t diskHeader = kHeader;
    openImage(s.bytes);
    ASSERT_EQ(image_.diskCount(), 2);
    EXPECT_EQ(image_.diskStart(0), 0);
    EXPECT_EQ(image_.diskStart(1), s.disk1);
    const std::vector<int64_t> expected = {
        diskHeader,
        diskHeader + 272,  // reached only by the listing, past a count of 0
        s.hidden,         diskHeader + 2 * 272, s.disk1 + diskHeader,
    };
    std::vector<int64_t> found;
    int64_t at = 0;
    // nextRecordHeader returns the first header at or after `from`. Restarting at at + 1 lists
    // each header once, in file order.
    for (int64_t from = 0; image_.nextRecordHeader(from, &at); from = at + 1) {
        found.push_back(at);
    }
    // The headers come back in file order: R 1 at 688, R 2 at 960 (reached past R 1's count of 0),
    // the planted record at 1076, R 3 at 1232, then disk 1's track.
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(image_.outOfMemory());
}

TEST_F(ReaderTest, FindStructureNamesTheFirstPartInTheRangeAndWhatReachesIt) {
    const StructureImage s = structureImage();
    const int64_t diskHeader = kHeader;
    openImage(s.bytes);
    const struct {
        const char* what;
        int64_t position;
        int64_t length;
        bool found;
        int64_t at;
        int disk;
        int track;
    } cases[] = {
        {"the data of track 0's second record", diskHeader + 272 + 16, 256, true, s.hidden, 0, 1},
        {"its bytes before the planted record", diskHeader + 272 + 16, 100, false, 0, 0, 0},
        {"the last byte of the planted record", s.hidden + 15, 1, true, s.hidden, 0, 1},
        {"the byte after it", s.hidden + 16, 100, false, 0, 0, 0},
        {"the data of the first record", diskHeader + 16, 256, false, 0, 0, 0},
        {"one byte more", diskHeader + 16, 257, true, diskHeader + 272, 0, 0},
        {"the last byte of disk 0", s.disk1 - 1, 2, true, s.disk1, 1, -1},
        {"disk 1's track", s.disk1 + diskHeader, 16, true, s.disk1 + diskHeader, 1, 0},
        {"the first disk's name", 3, 5, true, 0, 0, -1},
        {"nothing", 100, 0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiskImage::StructurePart part{};
        ASSERT_EQ(image_.findStructure(c.position, c.length, &part), c.found);
        if (c.found) {
            EXPECT_EQ(part.position, c.at);
            EXPECT_EQ(part.disk, c.disk);
            EXPECT_EQ(part.track, c.track);
        }
    }
    uint8_t buffer[256];
    ASSERT_TRUE(image_.selectDisk(0));
    // The planted ID matches, but the record holds 0 data bytes, so 0 are read.
    EXPECT_EQ(image_.readSector(1, 9, 9, 9, 1, buffer, 256), 0) << "a record without data";
    EXPECT_EQ(image_.listSectorIds(1, buffer, 256), 4);
    EXPECT_EQ(image_.readSector(0, 0, 0, 1, 1, buffer, 256), 0) << "count 0 ends the lookup";
    // The listing passes the two counts of 0 and stops at R 3, whose count of 3 is its position: 3
    // IDs make 12 bytes.
    EXPECT_EQ(image_.listSectorIds(0, buffer, 256), 12);
}

}  // namespace

namespace {

// ---- The lookups against the walking rules, on random tracks ----

// The lookup of one sector as the walking rules state it, straight over the
// image bytes: from the track's first record, stop at a count of 0, at the
// match, or after the k-th record when k is its own count.
int referenceLookup(const Bytes& image, size_t track, uint32_t id, int length) {
    size_t at = track;
    for (int64_t k = 1;; ++k) {
        if (at + 16 > image.size()) {
            return 0;
        }
        // The count is the little-endian 16-bit value at header bytes 4 and 5, and the stated data
        // size sits at bytes 14 and 15.
        const int count = image[at + 4] | (image[at + 5] << 8);
        const int size = image[at + 14] | (image[at + 15] << 8);
        if (count == 0) {
            return 0;
        }
        // Header bytes 0 to 3 are C, H, R, N. Packing them as C | H << 8 | R << 16 | N << 24
        // matches the id built at 722.
        const uint32_t recordId = image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
                                  (static_cast<uint32_t>(image[at + 3]) << 24);
        if (recordId == id) {
            // The data may run past the end of the file. The result is the smallest of the stated
            // size, the length and the bytes actually present.
            const size_t available = image.size() - std::min(image.size(), at + 16);
            return static_cast<int>(std::min<size_t>(
                {static_cast<size_t>(size), static_cast<size_t>(length), available}));
        }
        at += 16 + static_cast<size_t>(size);
        // This check comes after the match, so the record whose count equals its position can
        // still be found.
        if (k == count) {
            return 0;
        }
    }
}

TEST_F(ReaderTest, LookupsGiveWhatTheWalkingRulesGiveOnRandomTracks) {
    // A fixed seed makes every round, and each reported failure, reproducible.
    std::mt19937 random(20261211);
    for (int round = 0; round < 40; ++round) {
        DiskBuilder disk;
        const int tracks = 1 + static_cast<int>(random() % 4);
        for (int t = 0; t < tracks; ++t) {
            const int records = 1 + static_cast<int>(random() % 40);
            for (int k = 0; k < records; ++k) {
                SectorSpec s;
                s.c = static_cast<uint8_t>(random() % 2);
                s.h = static_cast<uint8_t>(random() % 2);
                s.r = static_cast<uint8_t>(1 + random() % 8);
                s.n = static_cast<uint8_t>(1 + random() % 2);
                const unsigned pick = random() % 8;
                // One pick in 8 gives a count of 0, and 3 in 8 give the track's record count,
                // which stops only at the last record. The remaining 4 give 0..44, which may stop
                // earlier or not at all.
                s.sectorCount = static_cast<uint16_t>(pick == 0  ? 0
                                                      : pick < 4 ? records
                                                                 : random() % 45);
                s.data = Bytes(random() % 300, static_cast<uint8_t>(k));
                disk.addSector(t, s);
            }
        }
        Bytes image = disk.build();
        // This removes 0 to 199 bytes, which can cut a header or a record's data short.
        image.resize(image.size() - random() % 200);  // often ends inside the last track
        openImage(image);
        ASSERT_TRUE(image_.selectDisk(0));
        for (int lookup = 0; lookup < 200; ++lookup) {
            const int t = static_cast<int>(random() % tracks);
            const int c = static_cast<int>(random() % 2), h = static_cast<int>(random() % 2);
            const int r = static_cast<int>(1 + random() % 8),
                      n = static_cast<int>(1 + random() % 2);
            const int length = static_cast<int>(random() % 320);
            // The offset is read from the track table, as the reader would read it, so the model
            // starts the walk at the same place.
            const size_t trackAt = d88test::le32At(image, 0x20 + 4 * static_cast<size_t>(t));
            const int expected = referenceLookup(
                image, trackAt, static_cast<uint32_t>(c | h << 8 | r << 16 | n << 24), length);
            Bytes buffer(320, 0xEE);
            EXPECT_EQ(image_.readSector(t, c, h, r, n, buffer.data(), length), expected)
                << "round " << round << " track " << t << " id " << c << h << r << n;
            // Index `length` is at most 319 and lies inside the 320-byte buffer. It must still
            // hold 0xEE, so the read never writes past the length.
            EXPECT_EQ(buffer[static_cast<size_t>(length)], 0xEE);
        }
    }
}

}  // namespace

namespace {

TEST(ReaderIdentity, NamesTheOpenFileAndNothingWhenClosed) {
    d88test::ScratchDir dir;
    const std::string path = dir.file("image.d88");
    ASSERT_TRUE(d88test::writeFile(path, d88test::DiskBuilder().build()));
    DiskImage image;
    sysio::FileIdentity identity;
    // With no file open, fileIdentity returns false.
    EXPECT_FALSE(image.fileIdentity(&identity));
    ASSERT_TRUE(image.open(path.c_str()));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_TRUE(image.fileIdentity(&identity));
    // The identity is the device and inode that stat reports for the path.
    EXPECT_EQ(identity.volume, st.st_dev);
    EXPECT_EQ(identity.object, st.st_ino);
    image.close();
    // After close, there is no identity again.
    EXPECT_FALSE(image.fileIdentity(&identity));
}

}  // namespace
