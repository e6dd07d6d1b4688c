// Damaged disks and files that cannot be written: each is reported on the
// error stream, naming the file, track or sector, and the rest goes on.
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "expectedtext.h"
#include "layouts.h"
#include "titledisk.h"
#include "titletest.h"

namespace d88test {
namespace {

using d88title::extract2DD;
using d88title::extract2HD;
using d88title::LayoutCheck;
using d88title::LayoutResult;

// Gives the sector another R, so that the track still lists five sectors but
// no longer holds the one asked for.
void renumber(DiskBuilder& disk, int track, int r, int newR) {
    // Changes the first sector whose R matches and then stops. If none matches, the track is left
    // as it was.
    for (SectorSpec& s : disk.track(track)) {
        if (s.r == r) {
            s.r = static_cast<uint8_t>(newR);
            return;
        }
    }
}

class LayoutDamage : public InScratchDirectory {};

// Both names count in filesNotWritten and get a line each on err. The directory A is created
// first, so A/B would be a usable path, yet it stays empty. OK is still written.
TEST_F(LayoutDamage, ANameWithASlashIsNeverUsedAsAPath) {
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(0, {"A/B", 2, 1, 2, 1, {}});
    disk.addEntry(0, {"/ETC", 2, 1, 2, 1, {}});
    disk.addEntry(1, {"OK", 2, 1, 2, 1, {}});
    ASSERT_EQ(mkdir(workFile("A").c_str(), 0755), 0);
    openImage(disk.build());
    const LayoutResult result = extract2HD(image, nullptr, out.get(), err.get());
    EXPECT_EQ(result.code, LayoutCheck::Passed);
    EXPECT_EQ(result.filesNotWritten, 2);
    EXPECT_EQ(out.text(), kAnnounce2HDLine);
    EXPECT_EQ(err.text(), sjis("ファイル「A/B」: 名前に / が含まれるため書き出しません\n"
                               "ファイル「/ETC」: 名前に / が含まれるため書き出しません\n"));
    const std::map<std::string, Bytes> expected{{"A/", {}}, {"OK", fileSector(5, 1)}};
    EXPECT_EQ(files(), expected);
}

// An all-zero entry has an empty name; "." and ".." and a directory's name
// cannot be opened as files either.
TEST_F(LayoutDamage, AFileThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
    // The empty name gets the general cannot-write line. ".", ".." and SUB, which is created here
    // as a directory, get the same-name-directory line. All four count as not written, and GOOD
    // still comes from index 4 sector 1.
    TitleDisk disk(TitleLayout::TwoDD);
    disk.setRawEntry(0, 0, Bytes(16, 0));
    disk.setRawEntry(0, 1, titleDirectoryEntry({".", 2, 1, 2, 1, {}}));
    disk.setRawEntry(0, 2, titleDirectoryEntry({"..", 2, 1, 2, 1, {}}));
    disk.setRawEntry(0, 3, titleDirectoryEntry({"SUB", 2, 1, 2, 1, {}}));
    disk.setRawEntry(0, 4, titleDirectoryEntry({"GOOD", 2, 1, 2, 1, {}}));
    ASSERT_EQ(mkdir(workFile("SUB").c_str(), 0755), 0);
    openImage(disk.build());
    const LayoutResult result = extract2DD(image, nullptr, out.get(), err.get());
    EXPECT_EQ(result.code, LayoutCheck::Passed);
    EXPECT_EQ(result.filesNotWritten, 4);
    EXPECT_EQ(out.text(), kAnnounce2DDLine);
    EXPECT_EQ(err.text(),
              sjis("ファイル「」: 書き出せません\n"
                   "ファイル「.」: 同じ名前のディレクトリがあるため書き出しません\n"
                   "ファイル「..」: 同じ名前のディレクトリがあるため書き出しません\n"
                   "ファイル「SUB」: 同じ名前のディレクトリがあるため書き出しません\n"));
    const std::map<std::string, Bytes> expected{{"SUB/", {}}, {"GOOD", fileSector(4, 1)}};
    EXPECT_EQ(files(), expected);
}

TEST_F(LayoutDamage, AnEmptyFilterSelectsTheEntriesOfEmptyName) {
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(0, {"NAMED", 2, 1, 2, 1, {}});
    disk.setRawEntry(0, 1, Bytes(16, 0));
    openImage(disk.build());
    // An empty filter matches the all-zero entry, whose name is empty. That entry cannot be
    // written, and NAMED is not selected, so nothing is written.
    const LayoutResult result = extract2HD(image, "", out.get(), err.get());
    EXPECT_EQ(result.filesNotWritten, 1);
    EXPECT_EQ(err.text(), sjis("ファイル「」: 書き出せません\n"));
    EXPECT_TRUE(files().empty());
}

// The sector buffer is cleared before every read: a missing sector gives
// zeros, a short one its bytes and then zeros, never the sector before.
TEST_F(LayoutDamage, MissingAndShortSectorsGiveZerosAndAWarningEach) {
    TitleDisk disk(TitleLayout::TwoHD);
    // DAMAGED spans index 4 sectors 1 to 4. Sector 2 is renumbered away and sector 3 keeps 100
    // bytes, so 1024 zero bytes and then 924 zero bytes (1024 - 100) are filled in. A file with
    // warnings still counts as written.
    disk.addEntry(0, {"DAMAGED", 2, 1, 2, 4, {}});
    disk.addEntry(1, {"INTACT", 2, 1, 2, 1, {}});
    DiskBuilder damaged = disk.builder();
    renumber(damaged, 4, 2, 9);
    damaged.setSectorData(4, 3, head(fileSector(4, 3), 100));
    openImage(damaged.build());
    const LayoutResult result = extract2HD(image, nullptr, out.get(), err.get());
    EXPECT_EQ(result.code, LayoutCheck::Passed);
    EXPECT_EQ(result.filesNotWritten, 0);
    EXPECT_EQ(out.text(), kAnnounce2HDLine);
    EXPECT_EQ(err.text(), sjis("ファイル「DAMAGED」 トラック 4 セクタ 2: セクタが見つかりません "
                               "(1024 バイトを 0 で埋めました)\n"
                               "ファイル「DAMAGED」 トラック 4 セクタ 3: セクタのデータが 100 / "
                               "1024 バイトしかありません (続く 924 バイトを 0 で埋めました)\n"));
    const std::map<std::string, Bytes> expected{
        {"DAMAGED", concat({fileSector(4, 1), zeros(kFileSector), head(fileSector(4, 3), 100),
                            zeros(kFileSector - 100), fileSector(4, 4)})},
        {"INTACT", fileSector(5, 1)},
    };
    EXPECT_EQ(files(), expected);
}

// A file that starts beyond the last track: every sector is missing.
TEST_F(LayoutDamage, SectorsBeyondTheDiskAreZeroAndReported) {
    TitleDisk disk(TitleLayout::TwoDD);
    // Track 200 maps to index 400 and track 201 to index 401. Neither index exists, so each of the
    // two sectors becomes 1024 zero bytes with its own warning, 2048 bytes in all.
    disk.addEntry(0, {"FAR", 200, 5, 201, 1, {}});
    openImage(disk.build());
    EXPECT_EQ(extract2DD(image, nullptr, out.get(), err.get()).code, LayoutCheck::Passed);
    EXPECT_EQ(err.text(), sjis("ファイル「FAR」 トラック 400 セクタ 5: セクタが見つかりません "
                               "(1024 バイトを 0 で埋めました)\n"
                               "ファイル「FAR」 トラック 401 セクタ 1: セクタが見つかりません "
                               "(1024 バイトを 0 で埋めました)\n"));
    EXPECT_EQ(files(), (std::map<std::string, Bytes>{{"FAR", zeros(2 * kFileSector)}}));
}

// Only the whole sectors that were read hold entries: the zero bytes in
// place of the others would read as entries of empty name.
TEST_F(LayoutDamage, A2HDDirectoryHoldsEntriesOnlyInTheSectorsRead) {
    // 70 entries fill directory 0 beyond its first 1024-byte sector. Cutting the second sector to
    // 512 bytes makes it count as unread, so only 1024 bytes, 1024 / 16 = 64 entries, are used,
    // and E64 to E69 are lost.
    TitleDisk disk(TitleLayout::TwoHD);
    std::set<std::string> expected{"SECOND"};
    for (int i = 0; i < 70; ++i) {
        const std::string name = formatted("E%02d", i);
        disk.addEntry(0, {name, 2, 1, 2, 1, {}});
        if (i < 64) {
            expected.insert(name);
        }
    }
    disk.addEntry(1, {"SECOND", 2, 1, 2, 1, {}});
    DiskBuilder damaged = disk.builder();
    std::vector<SectorSpec>& track2 = damaged.track(2);
    track2[1].data.resize(512);
    openImage(damaged.build());
    EXPECT_EQ(extract2HD(image, nullptr, out.get(), err.get()).code, LayoutCheck::Passed);
    EXPECT_EQ(err.text(),
              sjis("ディレクトリ 0 トラック 2 セクタ 2: ディレクトリのセクタが足りません "
                   "(1024 / 2048 バイトを読みました)\n"));
    std::set<std::string> written;
    for (const auto& [name, bytes] : files()) {
        written.insert(name);
    }
    EXPECT_EQ(written, expected);
}

TEST_F(LayoutDamage, AnUnreadableDirectoryHoldsNoEntries) {
    TitleDisk hd(TitleLayout::TwoHD);
    hd.addEntry(0, {"ZERO", 2, 1, 2, 1, {}});
    hd.addEntry(1, {"ONE", 2, 1, 2, 1, {}});
    DiskBuilder damaged = hd.builder();
    // Directory 1 starts at track 3 sector 1. With that sector gone, the read stops with 0 of 2048
    // bytes, and directory 1 yields nothing, while directory 0 still yields ZERO.
    renumber(damaged, 3, 1, 9);
    openImage(damaged.build());
    EXPECT_EQ(extract2HD(image, nullptr, out.get(), err.get()).code, LayoutCheck::Passed);
    EXPECT_EQ(err.text(),
              sjis("ディレクトリ 1 トラック 3 セクタ 1: ディレクトリのセクタが足りません "
                   "(0 / 2048 バイトを読みました)\n"));
    EXPECT_EQ(files(), (std::map<std::string, Bytes>{{"ZERO", fileSector(4, 1)}}));

    TitleDisk dd(TitleLayout::TwoDD);
    dd.addEntry(0, {"LOST", 2, 1, 2, 1, {}});
    DiskBuilder shortDirectory = dd.builder();
    // Sixteen bytes would hold exactly one entry, but the short sector counts as 0 bytes read, so
    // LOST is not written.
    shortDirectory.track(1).front().data.resize(16);
    openImage(shortDirectory.build());
    // A fresh stream keeps the 2HD errors above out of this comparison.
    CapturedStream ddErr;
    EXPECT_EQ(extract2DD(image, nullptr, out.get(), ddErr.get()).code, LayoutCheck::Passed);
    EXPECT_EQ(ddErr.text(),
              sjis("ディレクトリ 0 トラック 1 セクタ 1: ディレクトリのセクタが足りません "
                   "(0 / 1024 バイトを読みました)\n"));
    EXPECT_EQ(files().count("LOST"), 0u);
}

}  // namespace
}  // namespace d88test
