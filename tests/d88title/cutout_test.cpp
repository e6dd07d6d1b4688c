// The sector-run cut-out: its number syntax, its result codes with their
// lines and files, and the walk over sectors and tracks.
#include <string>
#include <vector>

#include <sys/stat.h>

#include "cutout.h"
#include "expectedtext.h"
#include "numberarg.h"
#include "readfault.h"
#include "titletest.h"

namespace d88test {
namespace {

using d88title::cutOutCommand;
using d88title::cutOutSectors;
using d88title::parseNumber;

// parseNumber skips leading whitespace and takes a sign. It reads 0x as hex and a leading 0 as
// octal, and stops at the first character that is not a digit of that base: "08" gives 0, "019"
// gives 1, "1e3" gives 1. Text with no digits gives 0. Values past 32 bits are held at INT_MAX or
// INT_MIN instead of wrapping, so "0xFFFFFFFF" gives 2147483647.
TEST(CutOutNumbers, ReadLikeStrtolWithBaseZeroHeldTo32Bits) {
    struct NumberCase {
        const char* text;
        int value;
    };
    const NumberCase cases[] = {
        {"0", 0},
        {"12", 12},
        {"  +12", 12},
        {" \t\n\v\f\r7", 7},
        {"-5", -5},
        {"0x10", 16},
        {"0X1f", 31},
        {"-0x10", -16},
        {"0xG", 0},
        {"0x", 0},
        {"010", 8},
        {"077", 63},
        {"08", 0},
        {"019", 1},
        {"12abc", 12},
        {"1e3", 1},
        {"abc", 0},
        {"", 0},
        {"+", 0},
        {"- 1", 0},
        {"--1", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"0xFFFFFFFF", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"-0x80000000", -2147483647 - 1},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    // The text is quoted in the failure message, so that empty and whitespace-only inputs can be
    // told apart.
    for (const NumberCase& c : cases) {
        EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

// The size of every sector of plainDisk.
constexpr int kSector = 256;

// The bytes that sector R of this track index holds in plainDisk, as sectorPattern fills them.
Bytes sector(int track, int r) {
    return sectorPattern(track, r, kSector);
}

// Four tracks of 16 sectors of 256 bytes, R 1 to 16, track index 2c + h.
DiskBuilder plainDisk() {
    DiskBuilder disk;
    for (int track = 0; track < 4; ++track) {
        disk.addStandardTrack(track, 1, 16, 1);
    }
    return disk;
}

// Each test starts with plainDisk open and disk 0 selected. cut calls cutOutSectors directly and
// gives back its result code as an int. command goes through cutOutCommand, so the numbers are
// parsed and an announcement is written to out.
class CutOut : public InScratchDirectory {
  protected:
    void SetUp() override {
        InScratchDirectory::SetUp();
        openImage(plainDisk().build());
        // Tests that open another image select disk 0 again themselves before cutting.
        image.selectDisk(0);
    }
    // A size of 0 cuts one whole sector from (track, r), as the first test shows.
    int cut(int track, int r, int size, const char* path = "cut.bin") {
        const d88tools::Console console{out.get(), err.get()};
        return static_cast<int>(cutOutSectors(path, image, {track, r, size}, {console, 0}));
    }
    // Compared with files(), this expects cut.bin, holding these bytes, to be the only file in the
    // scratch directory.
    std::map<std::string, Bytes> cutFile(const Bytes& bytes) const { return {{"cut.bin", bytes}}; }
    // Runs the command with these words after the program, image and output.
    int command(std::vector<std::string> numbers) {
        // The program, the image and the output fill the first three words, so the numbers start
        // at argv[3]: disk, track, sector, then size.
        std::vector<std::string> words{"d88title", "image.d88", "cut.bin"};
        words.insert(words.end(), numbers.begin(), numbers.end());
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        // The count passed below leaves out this terminating null.
        argv.push_back(nullptr);
        return cutOutCommand(static_cast<int>(words.size()), argv.data(), image, out.get(),
                             err.get());
    }
};

TEST_F(CutOut, NoSizeCutsOneWholeSectorAndASizeCutsThatManyBytes) {
    EXPECT_EQ(cut(2, 1, 0), 0);
    EXPECT_EQ(files(), cutFile(sector(2, 1)));
    EXPECT_EQ(cut(2, 1, 100), 0);
    EXPECT_EQ(files(), cutFile(head(sector(2, 1), 100)));
    EXPECT_EQ(cut(0, 3, 512), 0);
    // 512 bytes from R 3 take R 3 and R 4 whole.
    EXPECT_EQ(files(), cutFile(concat({sector(0, 3), sector(0, 4)})));
    EXPECT_EQ(err.text(), "");
}

TEST_F(CutOut, ARunGoesOnAtSector1OfTheNextTrackIndex) {
    // 600 bytes from track 0 R 16 are 256 from R 16, 256 from track 1 R 1 and the first 88 of R 2.
    EXPECT_EQ(cut(0, 16, 600), 0);
    EXPECT_EQ(files(), cutFile(concat({sector(0, 16), sector(1, 1), head(sector(1, 2), 88)})));
    EXPECT_EQ(err.text(), "");
}

// Results 1 and 2 come before the file is opened; 3 and 4 leave what was cut.
TEST_F(CutOut, EachResultCodeLeavesItsOwnFile) {
    struct CodeCase {
        const char* what;
        int track;
        int r;
        int size;
        int code;
        std::optional<Bytes> file;  // none: the file as it stood before
    };
    const Bytes before = {'o', 'l', 'd'};
    // Codes 1 and 2 leave the old file untouched. Codes 3 and 4 leave whatever was cut before the
    // walk failed. For example, track 3 R 16 with 512 bytes writes R 16's 256 bytes, then finds no
    // track 4 and gives 3. A failure at the very first sector leaves an empty file.
    const CodeCase cases[] = {
        {"sector 0", 0, 0, 0, 2, std::nullopt},
        {"negative sector", 0, -1, 0, 2, std::nullopt},
        {"sector 0 and negative size", 0, 0, -1, 2, std::nullopt},
        {"negative size", 0, 1, -1, 1, std::nullopt},
        {"track beyond the table", 164, 1, 0, 3, Bytes{}},
        {"negative track", -1, 1, 0, 3, Bytes{}},
        {"track the disk lacks", 5, 1, 0, 3, Bytes{}},
        {"run past the last track", 3, 16, 512, 3, sector(3, 16)},
        {"sector the track lacks", 0, 17, 0, 4, Bytes{}},
        {"sector above 255", 0, 257, 0, 4, Bytes{}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is reset to "old" for each case, so a case that opens the file shows it by
        // replacing those three bytes.
        ASSERT_TRUE(writeFile(workFile("cut.bin"), before));
        EXPECT_EQ(cut(c.track, c.r, c.size), c.code);
        EXPECT_EQ(files(), cutFile(c.file.value_or(before)));
    }
    EXPECT_EQ(err.text(), "");
}

// Only the 64 IDs that a listing holds are reachable; after them the run
// moves on to the next track index.
TEST_F(CutOut, ATrackOfMoreThan64SectorsEndsAfterItsSixtyFourth) {
    DiskBuilder disk;
    // Track 0 has 70 sectors. Starting at R 64, 512 bytes take R 64 and then track 1 R 1, passing
    // over R 65 to 70, and asking for R 65 directly gives code 4.
    disk.addTrack(0, 0, 0, 1, 70, 1);
    disk.addStandardTrack(1, 1, 16, 1);
    openImage(disk.build());
    image.selectDisk(0);
    EXPECT_EQ(cut(0, 64, 512), 0);
    EXPECT_EQ(files(), cutFile(concat({sector(0, 64), sector(1, 1)})));
    EXPECT_EQ(cut(0, 65, 0), 4);
}

// Sectors are found by R alone; C, H and N come from the listing.
TEST_F(CutOut, SectorsAreFoundByTheirNumberWhateverTheirCylinderAndHead) {
    DiskBuilder disk;
    disk.addTrack(0, 9, 1, 1, 2, 1);
    disk.addTrack(1, 40, 0, 1, 2, 2);
    openImage(disk.build());
    image.selectDisk(0);
    // 1000 bytes are 256 from track 0 R 2, all 512 of track 1 R 1 and the first 232 of R 2. The
    // larger size is followed wherever the run moves.
    EXPECT_EQ(cut(0, 2, 1000), 0);
    EXPECT_EQ(files(), cutFile(concat({sector(0, 2), sectorPattern(1, 1, 512),
                                       head(sectorPattern(1, 2, 512), 232)})));
}

// Bytes that a read did not deliver are zero, never bytes of the sector
// before; each short read is reported with its track and sector.
TEST_F(CutOut, ShortAndUnreadableSectorsGiveZerosAndAWarning) {
    DiskBuilder disk = plainDisk();
    disk.setSectorData(0, 2, head(sector(0, 2), 100));
    // A sector count of 0 ends every lookup but not the listing.
    disk.track(1)[0].sectorCount = 0;
    openImage(disk.build());
    image.selectDisk(0);
    // 768 bytes: R 1 whole, R 2's 100 bytes and 156 zeros, then R 3 whole. The missing bytes are
    // not taken from R 1.
    EXPECT_EQ(cut(0, 1, 768), 0);
    EXPECT_EQ(files(),
              cutFile(concat({sector(0, 1), head(sector(0, 2), 100), zeros(156), sector(0, 3)})));
    // With no sector found, a size of 0 still cuts one 256-byte sector, all zeros.
    EXPECT_EQ(cut(1, 1, 0), 0);
    EXPECT_EQ(files(), cutFile(zeros(256)));
    EXPECT_EQ(err.text(), sjis("ディスク 0 トラック 0 セクタ 2: セクタのデータが 100 / 256 "
                               "バイトしかありません (続く 156 バイトを 0 で埋めました)\n"
                               "ディスク 0 トラック 1 セクタ 1: セクタが見つかりません (256 "
                               "バイトを 0 で埋めました)\n"));
}

// The sector buffer holds 16384 bytes: a larger sector gives that much of its
// data, and no size code, however large, shifts out of range.
TEST_F(CutOut, SectorsLargerThanTheBufferAreCutToItsSize) {
    // R 1 has size code 8 and 32768 bytes of data. R 2 has size code 255 and only 10 bytes.
    DiskBuilder disk;
    SectorSpec large;
    large.r = 1;
    large.n = 8;
    large.data = sectorPattern(0, 1, 32768);
    disk.addSector(0, large);
    SectorSpec huge;
    huge.r = 2;
    huge.n = 255;
    huge.data = sectorPattern(0, 2, 10);
    disk.addSector(0, huge);
    openImage(disk.build());
    image.selectDisk(0);
    EXPECT_EQ(cut(0, 1, 16384), 0);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(files(), cutFile(head(large.data, 16384)));
    EXPECT_EQ(cut(0, 1, 0), 0);
    EXPECT_EQ(files(), cutFile(head(large.data, 16384)));
    // One whole sector of size code 255 is taken as 16384 bytes: its 10 bytes of data and 16374
    // zeros.
    EXPECT_EQ(cut(0, 2, 0), 0);
    EXPECT_EQ(files(), cutFile(concat({huge.data, zeros(16384 - 10)})));
    // 16400 bytes are 16384 from R 1 and 16 from R 2. That is 10 bytes of data and 6 zeros, so the
    // short-read warning says 10 / 16.
    EXPECT_EQ(cut(0, 1, 16400), 0);
    EXPECT_EQ(files(), cutFile(concat({head(large.data, 16384), huge.data, zeros(6)})));
    // The warning for sector r, whose size code n holds more than the buffer.
    const auto tooLarge = [](int r, int n) {
        return sjis("ディスク 0 トラック 0 セクタ " + std::to_string(r) + ": サイズコード " +
                    std::to_string(n) + " のセクタは先頭の 16384 バイトだけを切り出します\n");
    };
    EXPECT_EQ(err.text(), tooLarge(1, 8) + tooLarge(2, 255) +
                              sjis("ディスク 0 トラック 0 セクタ 2: セクタのデータが 10 / 16384 "
                                   "バイトしかありません (続く 16374 バイトを 0 で埋めました)\n") +
                              tooLarge(1, 8) +
                              sjis("ディスク 0 トラック 0 セクタ 2: セクタのデータが 10 / 16 "
                                   "バイトしかありません (続く 6 バイトを 0 で埋めました)\n"));
}

TEST_F(CutOut, AnOutputFileThatCannotBeCreatedIsReported) {
    // An output in a directory that does not exist is refused with OutputFailed, and no file is
    // made.
    EXPECT_EQ(cut(0, 1, 0, "no-such-dir/cut.bin"),
              static_cast<int>(d88title::CutOutResult::OutputFailed));
    EXPECT_EQ(err.text(), sjis("ファイル「no-such-dir/cut.bin」: 書き出せません\n"));
    EXPECT_TRUE(files().empty());
}

// The output is a path the user gave: a link is followed, but never to the
// image being cut, whatever its name.
TEST_F(CutOut, TheImageIsNeverTheOutput) {
    const std::string imagePath = storeImage(plainDisk().build());
    ASSERT_TRUE(image.open(imagePath.c_str()));
    image.selectDisk(0);
    ASSERT_EQ(symlink(imagePath.c_str(), "to-image"), 0);
    ASSERT_EQ(link(imagePath.c_str(), "hard"), 0);
    // The image's own path, a symbolic link to it and a hard link to it are each refused. After
    // all three, the image is unchanged.
    for (const std::string& path : {imagePath, std::string("to-image"), std::string("hard")}) {
        CapturedStream caseErr;
        const d88tools::Console console{out.get(), caseErr.get()};
        EXPECT_EQ(cutOutSectors(path.c_str(), image, {0, 1, 600}, {console, 0}),
                  d88title::CutOutResult::OutputFailed);
        EXPECT_EQ(caseErr.text(),
                  sjis("ファイル「" + path +
                       "」: 読み込み中のイメージファイルそのものなので書き出しません\n"));
    }
    EXPECT_EQ(readFile(imagePath), plainDisk().build());
    // A link to a file that does not exist yet is followed, and the cut is written at its target.
    ASSERT_EQ(symlink("elsewhere.bin", "to-elsewhere"), 0);
    EXPECT_EQ(cut(0, 1, 0, "to-elsewhere"), 0);
    EXPECT_EQ(readFile(workFile("elsewhere.bin")), sector(0, 1));
}

// Without memory for the image's index nothing can be read: the output file
// is left as it was.
TEST_F(CutOut, WithoutMemoryTheOutputIsUntouched) {
    ASSERT_TRUE(writeFile(workFile("cut.bin"), {'o', 'l', 'd'}));
    // A limit of 1000 leaves no room for the index. The command still announces the cut, then
    // gives 1, and cut.bin keeps its old bytes.
    image.setMemoryLimit(1000);
    EXPECT_EQ(command({"0", "2", "1"}), 1);
    EXPECT_EQ(out.text(), cutOutAnnouncement("diskno: 0 track: 2 sector: 1 size:0"));
    EXPECT_EQ(err.text(), sjis("ディスク 0: メモリが足りません\n"));
    EXPECT_EQ(files(), cutFile({'o', 'l', 'd'}));
}

// Four tracks of 16 records of 16 + 256 bytes after the 688-byte header.
constexpr int64_t kSectorData02 = 688 + (16 + 256) + 16;

TEST_F(CutOut, AReadErrorPartWayIsToldAndTheCutIsNotDone) {
    // The fault covers one byte, 100 bytes into the data of track 0 R 2: 688 header bytes, plus R
    // 1's 16-byte ID and 256-byte data, plus R 2's 16-byte ID. R 2 gives only 100 bytes, R 3 is
    // still read, and the status is 1, with the read error told after the short-read warning.
    const d88test::ReadFault fault(kSectorData02 + 100, kSectorData02 + 101);
    // Opened again, so that nothing was read before the fault.
    openImage(plainDisk().build());
    EXPECT_EQ(command({"0", "0", "1", "768"}), 1);
    EXPECT_EQ(out.text(), cutOutAnnouncement("diskno: 0 track: 0 sector: 1 size:768"));
    EXPECT_EQ(err.text(), sjis("ディスク 0 トラック 0 セクタ 2: セクタのデータが 100 / 256 "
                               "バイトしかありません (続く 156 バイトを 0 で埋めました)\n"
                               "ディスク 0: イメージファイルの読み込みでエラーが起きました "
                               "(読めなかった部分は欠けています)\n"));
    EXPECT_EQ(files(),
              cutFile(concat({sector(0, 1), head(sector(0, 2), 100), zeros(156), sector(0, 3)})));
}

TEST_F(CutOut, TheCommandAnnouncesTheCutAndWordsEachResult) {
    struct CommandCase {
        std::vector<std::string> numbers;  // disk, track, sector, size...
        int status;
        std::string lines;  // after the announcement
        const char* announced;
    };
    // The numbers go through parseNumber: "08" reads as sector 0 (code 2), "010" as track 8 and
    // "0x10" as track 16, neither of which the disk has (code 3). Words after the size are
    // ignored. A nonzero code is printed as a result line after the announcement and is also the
    // status.
    const CommandCase cases[] = {
        {{"0", "2", "1"}, 0, "", "diskno: 0 track: 2 sector: 1 size:0"},
        {{"0", "0x2", "01", "0x100"}, 0, "", "diskno: 0 track: 2 sector: 1 size:256"},
        {{" 0", "3", "16", "100", "junk"}, 0, "", "diskno: 0 track: 3 sector:16 size:100"},
        {{"0", "2", "1", "7", "8", "9"}, 0, "", "diskno: 0 track: 2 sector: 1 size:7"},
        {{"0", "2", "1", "-1"}, 1, kBadSizeLine, "diskno: 0 track: 2 sector: 1 size:-1"},
        {{"0", "2", "08"}, 2, kNoSuchSectorLine + "2\n", "diskno: 0 track: 2 sector: 0 size:0"},
        {{"0", "010", "1"}, 3, kNoSuchSectorLine + "3\n", "diskno: 0 track: 8 sector: 1 size:0"},
        {{"0", "0x10", "1"}, 3, kNoSuchSectorLine + "3\n", "diskno: 0 track:16 sector: 1 size:0"},
        {{"0", "2", "17", "0"},
         4,
         kNoSuchSectorLine + "4\n",
         "diskno: 0 track: 2 sector:17 size:0"},
        {{"0", "-12", "123"},
         3,
         kNoSuchSectorLine + "3\n",
         "diskno: 0 track:-12 sector:123 size:0"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.announced);
        CapturedStream caseOut;
        std::vector<std::string> words{"d88title", "image.d88", "cut.bin"};
        words.insert(words.end(), c.numbers.begin(), c.numbers.end());
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        EXPECT_EQ(cutOutCommand(static_cast<int>(words.size()), argv.data(), image, caseOut.get(),
                                err.get()),
                  c.status);
        EXPECT_EQ(caseOut.text(), cutOutAnnouncement(c.announced) + c.lines);
    }
    EXPECT_EQ(err.text(), "");
}

TEST_F(CutOut, ADiskThatDoesNotExistIsRefusedBeforeAnything) {
    openImage(concat({plainDisk().build(), plainDisk().build()}));
    // Disks 2, -1 and 0x7fffffff do not exist in this two-disk image. Each gives -1 and only the
    // no-such-disk line, with no file, while disk 1 is cut like any plainDisk.
    for (const char* disk : {"2", "-1", "0x7fffffff"}) {
        SCOPED_TRACE(disk);
        CapturedStream caseOut;
        std::string words[] = {"d88title", "image.d88", "cut.bin", disk, "0", "1"};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data(),
                        words[3].data(), words[4].data(), words[5].data()};
        EXPECT_EQ(cutOutCommand(6, argv, image, caseOut.get(), err.get()), -1);
        EXPECT_EQ(caseOut.text(), kNoSuchDiskLine);
    }
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(command({"1", "0", "1"}), 0);
    EXPECT_EQ(files(), cutFile(sector(0, 1)));
}

TEST_F(CutOut, FewerThanSixWordsDoNothing) {
    // With too few words the command gives -1, writes no announcement and makes no file.
    EXPECT_EQ(command({"0", "1"}), -1);
    EXPECT_EQ(out.text(), "");
    EXPECT_TRUE(files().empty());
}

TEST_F(CutOut, AFailedOutputEndsTheCommandWithStatus1AndNoResultLine) {
    std::string words[] = {"d88title", "image.d88", "no-such-dir/cut.bin", "0", "0", "1"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(),
                    words[3].data(), words[4].data(), words[5].data()};
    // The output cannot be made: the announcement is written, but no result line follows, and the
    // status is 1.
    EXPECT_EQ(cutOutCommand(6, argv, image, out.get(), err.get()), 1);
    EXPECT_EQ(out.text(), cutOutAnnouncement("diskno: 0 track: 0 sector: 1 size:0"));
    EXPECT_EQ(err.text(), sjis("ファイル「no-such-dir/cut.bin」: 書き出せません\n"));
}

}  // namespace
}  // namespace d88test
