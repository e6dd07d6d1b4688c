// d88dir's whole run in-process, on disks in its layout made with the image
// builder: the listing, the mode, the names, the files and their bytes, and
// what it does with damaged or hostile directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "casename.h"
#include "d88dir.h"
#include "dirdisk.h"
#include "readfault.h"
#include "runprogram.h"
#include "sjis.h"
#include "worstcase.h"

namespace {

using d88dir::DirectorySector;
using d88test::Bytes;
using d88test::DirectoryDisk;
using d88test::sjis;

// Everything one in-process run leaves behind: the status runTool returns, the text it wrote to
// each of its two streams, and each entry of the working directory afterwards, keyed by name, with
// its bytes.
struct ToolResult {
    int status = 0;
    std::string out;
    std::string err;
    std::map<std::string, Bytes> files;
};

// Each test gets two scratch directories. images_ holds the image the tool reads. work_ is the
// working directory during the run, so the files the tool writes by entry name land only there,
// and ToolResult::files sees nothing else.
class DirToolTest : public ::testing::Test {
  protected:
    // Runs the tool on the image with the arguments after the image path, in
    // an empty working directory.
    ToolResult run(const Bytes& image, std::vector<std::string> args,
                   DirectorySector variant = DirectorySector::FromMode) {
        // The image is always written under the same name, so a second run in one test replaces
        // the first image.
        const std::string imagePath = images_.file("disk.d88");
        EXPECT_TRUE(d88test::writeFile(imagePath, image));
        // The image path goes first among the arguments, and runWithArgv then puts the program
        // name before it, so {"0"} becomes d88dir, the image path, 0.
        args.insert(args.begin(), imagePath);
        return runWithArgv(args, variant);
    }

    // Builds a C-style argv over the strings, captures both streams in memory, runs the tool from
    // work_ and collects its output and files. memoryLimit is handed to the DiskImage so that a
    // test can make its allocations fail; SIZE_MAX leaves it unbounded.
    ToolResult runWithArgv(std::vector<std::string> args, DirectorySector variant,
                           size_t memoryLimit = SIZE_MAX) {
        args.insert(args.begin(), "d88dir");
        std::vector<char*> argv;
        // The pointers lead into args' own strings. args is not changed after this loop, so they
        // stay valid until runTool returns.
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        // argc counts the strings only, not this terminator, as main would see them.
        argv.push_back(nullptr);

        char* outText = nullptr;
        char* errText = nullptr;
        size_t outSize = 0;
        size_t errSize = 0;
        // Each memstream allocates its own buffer. Its text and size become readable only after a
        // flush or close.
        std::FILE* out = open_memstream(&outText, &outSize);
        std::FILE* err = open_memstream(&errText, &errSize);
        char cwd[4096];
        EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The working directory belongs to the whole process, so it is switched for this call only
        // and restored right after.
        EXPECT_EQ(chdir(work_.path().c_str()), 0);
        DiskImage image;
        image.setMemoryLimit(memoryLimit);
        ToolResult result;
        result.status =
            d88dir::runTool(variant, static_cast<int>(args.size()), argv.data(), image, out, err);
        EXPECT_EQ(chdir(cwd), 0);
        // Closing first makes outText and outSize final; reading them before fclose could miss
        // buffered text.
        std::fclose(out);
        std::fclose(err);
        result.out.assign(outText, outSize);
        result.err.assign(errText, errSize);
        // Once the streams are closed the buffers belong to the caller and are released with free.
        std::free(outText);
        std::free(errText);
        // Read after the old directory is restored; contents() goes by work_'s own path, not the
        // current directory.
        result.files = work_.contents();
        return result;
    }

    d88test::ScratchDir images_;
    d88test::ScratchDir work_;
};

// A DirectoryDisk of default size with one entry, for tests that care only about the mode or the
// exit.
Bytes oneEntryDisk(const d88test::DirEntrySpec& entry) {
    DirectoryDisk disk;
    disk.addEntry(entry);
    return disk.build();
}

// ---- The listing line and the file of one entry ----

struct EntryCase {
    const char* what;
    d88test::DirEntrySpec entry;
    std::string line;
    // When nonzero, the one written file must equal this many sectors read from the entry's start
    // sector.
    int fileSectors;  // 0: no file
};

class EntryLine : public DirToolTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryLine, ListsTheEntryAndWritesItsSectors) {
    const EntryCase& c = GetParam();
    // 164 tracks of nine sectors give 1476 logical sectors, so the entry at 1000 exists.
    DirectoryDisk disk(164);
    disk.addEntry(c.entry);
    const ToolResult r = run(disk.build(), {"0"});
    EXPECT_EQ(r.status, 0);
    // Mode "0" prints its first byte in hex, 30, before the listing.
    EXPECT_EQ(r.out, "30\n" + c.line + "\n");
    EXPECT_EQ(r.err, "");
    if (c.fileSectors == 0) {
        // An entry whose size comes out zero or negative is listed but gives no file.
        EXPECT_TRUE(r.files.empty());
    } else {
        ASSERT_EQ(r.files.size(), 1u);
        const std::string name = r.files.begin()->first;
        // The name is streamed on failure, so the message shows which file differed.
        EXPECT_EQ(r.files.begin()->second, disk.sectors(c.entry.startSector, c.fileSectors))
            << name;
    }
}

// Each line is the name padded to 14 columns, then TRACK as start/9 and SECTOR as start%9+1 in
// hex, then SIZE as (end - start + 1) * 512 in hex. FAR at 1000 gives 1000/9 = 111 = 6f and
// 1000%9+1 = 2. RUN 9..26 gives 18 * 512 = 2400. NEG 20..18 gives -512, printed as 32 bits:
// fffffe00. A space, 0xFF or 0x00 ends the name, and the Shift-JIS name's six bytes get eight
// spaces of padding.
INSTANTIATE_TEST_SUITE_P(
    DirTool, EntryLine,
    ::testing::Values(
        EntryCase{"first sector", {"A", 0, 0, {}}, "A             TRACK:00 SECTOR:01 SIZE:0200", 1},
        EntryCase{"over a track boundary into the next cylinder",
                  {"RUN", 9, 26, {}},
                  "RUN           TRACK:01 SECTOR:01 SIZE:2400",
                  18},
        EntryCase{
            "far track", {"FAR", 1000, 1000, {}}, "FAR           TRACK:6f SECTOR:02 SIZE:0200", 1},
        EntryCase{"end one before start",
                  {"NONE", 20, 19, {}},
                  "NONE          TRACK:02 SECTOR:03 SIZE:0000",
                  0},
        EntryCase{"end two before start",
                  {"NEG", 20, 18, {}},
                  "NEG           TRACK:02 SECTOR:03 SIZE:fffffe00",
                  0},
        EntryCase{"eight-byte name",
                  {"ABCDEFGH", 20, 20, {}},
                  "ABCDEFGH      TRACK:02 SECTOR:03 SIZE:0200",
                  1},
        EntryCase{"name ends at a space",
                  {"AB C", 20, 20, {}},
                  "AB            TRACK:02 SECTOR:03 SIZE:0200",
                  1},
        EntryCase{"name ends at 0xFF",
                  {"AB\xFF"
                   "C",
                   20,
                   20,
                   {}},
                  "AB            TRACK:02 SECTOR:03 SIZE:0200",
                  1},
        EntryCase{"name ends at 0x00",
                  {std::string("AB\0C", 4), 20, 20, {}},
                  "AB            TRACK:02 SECTOR:03 SIZE:0200",
                  1},
        EntryCase{"Shift-JIS name",
                  {"\x83\x65\x83\x58\x83\x67", 20, 20, {}},
                  "\x83\x65\x83\x58\x83\x67        TRACK:02 SECTOR:03 SIZE:0200",
                  1}),
    d88test::CaseNumber());

TEST_F(DirToolTest, TheRunReadsAcrossTracksInCylinderOrder) {
    // 18 sectors from logical 9: track index 1 (C 0, H 1) R 1..9, then track
    // index 2 (C 1, H 0) R 1..9.
    DirectoryDisk disk;
    // Logical 9..26 are 18 sectors of 512 bytes. With nine sectors a track, the run starts exactly
    // at track index 1.
    disk.addEntry({"RUN", 9, 26, {}});
    const ToolResult r = run(disk.build(), {"0"});
    Bytes expected;
    // The builder fills each sector with sectorPattern of its track index and R, so the expected
    // file is those patterns in reading order.
    for (int track : {1, 2}) {
        for (int sector = 1; sector <= 9; ++sector) {
            const Bytes s = d88test::sectorPattern(track, sector, 512);
            expected.insert(expected.end(), s.begin(), s.end());
        }
    }
    // The file takes the entry's name as it stands.
    EXPECT_EQ(r.files.at("RUN"), expected);
}

// ---- The mode ----

struct ModeCase {
    std::string mode;
    int directorySector;
    std::string modeLine;
};

class Mode : public DirToolTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Mode, ChoosesTheDirectorySector) {
    // The second argument puts the directory at that R of track 0, so a mode that picked the wrong
    // sector would find no entry F.
    DirectoryDisk disk(80, GetParam().directorySector);
    disk.addEntry({"F", 30, 30, {}});
    const ToolResult r = run(disk.build(), {GetParam().mode});
    EXPECT_EQ(r.status, 0);
    // Entry 30 lies at 30/9 = 3 and 30%9+1 = 4.
    EXPECT_EQ(r.out, GetParam().modeLine + "\nF             TRACK:03 SECTOR:04 SIZE:0200\n");
    EXPECT_EQ(r.files.at("F"), disk.sectors(30, 1));
}

// Only the first character of the mode counts: 0, 1 and 2 choose R 2, 5 and 7, so "12" acts as 1
// and "2x" acts as 2.
INSTANTIATE_TEST_SUITE_P(DirTool, Mode,
                         ::testing::Values(ModeCase{"0", 2, "30"}, ModeCase{"1", 5, "31"},
                                           ModeCase{"2", 7, "32"}, ModeCase{"12", 5, "31"},
                                           ModeCase{"2x", 7, "32"}),
                         d88test::CaseNumber());

struct BadModeCase {
    std::string mode;
    std::string modeLine;
};

class BadMode : public DirToolTest, public ::testing::WithParamInterface<BadModeCase> {};

// The mode line still comes first; the run then stops with -1 before listing or writing anything.
TEST_P(BadMode, PrintsTheModeByteAndStopsWithMinusOne) {
    const ToolResult r = run(oneEntryDisk({"F", 30, 30, {}}), {GetParam().mode});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out, GetParam().modeLine + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.files.empty());
}

// The printed value is the argument's first byte. For "" that byte is its terminating zero, and
// bytes from 0x80 up come out sign-extended to 32 bits.
INSTANTIATE_TEST_SUITE_P(DirTool, BadMode,
                         ::testing::Values(BadModeCase{"3", "33"}, BadModeCase{"", "0"},
                                           BadModeCase{"\x80", "ffffff80"},
                                           BadModeCase{"\xFF", "ffffffff"}, BadModeCase{"a", "61"}),
                         d88test::CaseNumber());

TEST_F(DirToolTest, AnImageWithoutDisksNeverLooksAtTheMode) {
    // In 687 zero bytes the tool finds no disk, so the invalid mode 9 is never checked and nothing
    // is printed.
    const ToolResult r = run(Bytes(687, 0), {"9"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(DirToolTest, EveryDiskGetsItsModeLineAndItsOwnFiles) {
    DirectoryDisk first(80, 5);
    // ONE spans 30..31, two sectors, hence SIZE 0400.
    first.addEntry({"ONE", 30, 31, {}});
    DirectoryDisk second(80, 5);
    // The second disk also has a ONE. Files from all disks go into one working directory by name,
    // so its sector replaces the first disk's ONE.
    second.addEntry({"TWO", 40, 40, {}}).addEntry({"ONE", 50, 50, {}});
    const ToolResult r = run(d88test::concat({first.build(), second.build()}), {"1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "31\n"
              "ONE           TRACK:03 SECTOR:04 SIZE:0400\n"
              "31\n"
              "TWO           TRACK:04 SECTOR:05 SIZE:0200\n"
              "ONE           TRACK:05 SECTOR:06 SIZE:0200\n");
    EXPECT_EQ(r.files.at("TWO"), second.sectors(40, 1));
    EXPECT_EQ(r.files.at("ONE"), second.sectors(50, 1)) << "the later entry replaces the file";
}

TEST_F(DirToolTest, TheFixedVariantReadsSectorTwoAndPrintsNoModeLine) {
    DirectoryDisk disk;
    disk.addEntry({"F", 30, 30, {}});
    // The fixed variant takes only the image path, so no mode argument follows it.
    const ToolResult r = run(disk.build(), {}, DirectorySector::FixedAtTwo);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "F             TRACK:03 SECTOR:04 SIZE:0200\n");
    EXPECT_EQ(r.files.at("F"), disk.sectors(30, 1));
}

// ---- The directory's extent ----

TEST_F(DirToolTest, AnEndMarkInTheFirstEntryListsNothing) {
    // A DirectoryDisk with no entries has the end mark in its first entry, so only the mode line
    // is printed.
    const ToolResult r = run(DirectoryDisk().build(), {"0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "30\n");
    EXPECT_TRUE(r.files.empty());
}

// The directory runs from R 2 to R 7, 3072 bytes; at 16 bytes an entry that makes 192 entries.
// With no end mark among them, every one is listed and written.
TEST_F(DirToolTest, ADirectoryWithoutEndMarkListsAll192Entries) {
    DirectoryDisk disk;
    for (int i = 0; i < 192; ++i) {
        char name[9];
        // Names F000 to F191. The nine-byte buffer holds four characters and the terminator for
        // every i below 1000.
        std::snprintf(name, sizeof name, "F%03d", i);
        disk.addEntry({name, 20 + i, 20 + i, {}});
    }
    const ToolResult r = run(disk.build(), {"0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files.size(), 192u);
    // The last entry, i = 191, starts at 20 + 191 = 211.
    EXPECT_EQ(r.files.at("F191"), disk.sectors(211, 1));
}

// ---- Damaged disks ----

TEST_F(DirToolTest, AFileCutShortKeepsItsSizeWithZerosNotAnEarlierFile) {
    // FULL fills the data buffer first; PART has 4 sectors of which only 2
    // exist (the disk ends with track 4, logical sectors 36 to 44).
    DirectoryDisk disk(5);
    // FULL takes 20..23. PART takes 43..46, but the five-track disk ends at logical 44, so 45 and
    // 46 are missing.
    disk.addEntry({"FULL", 20, 23, {}}).addEntry({"PART", 43, 46, {}});
    const ToolResult r = run(disk.build(), {"0"});
    EXPECT_EQ(r.status, 0);
    Bytes expected = disk.sectors(43, 2);
    // The two missing sectors become 1024 bytes of zeros, bringing the file to its listed 4 * 512
    // = 2048. The message names logical 45 as track 05 sector 01.
    expected.resize(2048, 0);
    EXPECT_EQ(r.files.at("PART"), expected);
    EXPECT_EQ(r.err,
              sjis("ディスク 0 ファイル「PART」 トラック 05 セクタ 01: セクタが見つかりません "
                   "(1024 バイトを 0 で埋めました)\n"));
}

TEST_F(DirToolTest, AFileWhoseFirstSectorIsMissingIsNotWritten) {
    DirectoryDisk disk(5);
    // GONE starts at 100, past logical 44, so the message gives 100/9 = 11 = 0b and 100%9+1 = 2.
    // The run goes on with HERE, and the status stays 0.
    disk.addEntry({"GONE", 100, 101, {}}).addEntry({"HERE", 20, 20, {}});
    const ToolResult r = run(disk.build(), {"0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files.count("HERE"), 1u);
    EXPECT_EQ(r.err, sjis("ディスク 0 ファイル「GONE」 トラック 0b セクタ 02: "
                          "セクタを読めないため書き出しません\n"));
}

TEST_F(DirToolTest, AShortDirectoryListsOnlyWhatWasReadNotTheLastDisk) {
    DirectoryDisk good;
    good.addEntry({"GOOD", 20, 20, {}});
    // The second disk's directory (R 2 to 7 of track 0) stops after R 3: two
    // sectors, 64 entries; its entry 64 would be a leftover of the first disk.
    DirectoryDisk damaged;
    damaged.addEntry({"SECOND", 30, 30, {}});
    d88test::DiskBuilder builder = damaged.builder();
    // Keeping only R 1 to R 3 of track 0 leaves directory sectors R 2 and R 3, which is 1024 of
    // the 3072 bytes. The message names R 4 as the first sector missing.
    builder.track(0).resize(3);
    const ToolResult r = run(d88test::concat({good.build(), builder.build()}), {"0"});
    EXPECT_EQ(r.status, 0);
    // The second disk lists SECOND alone, with nothing carried over from the first disk's
    // directory.
    EXPECT_EQ(r.out,
              "30\nGOOD          TRACK:02 SECTOR:03 SIZE:0200\n"
              "30\nSECOND        TRACK:03 SECTOR:04 SIZE:0200\n");
    EXPECT_EQ(r.files.at("GOOD"), good.sectors(20, 1));
    EXPECT_EQ(r.files.at("SECOND"), damaged.sectors(30, 1));
    EXPECT_EQ(r.err, sjis("ディスク 1 トラック 00 セクタ 04: ディレクトリのセクタが足りません "
                          "(1024 / 3072 バイトを読みました)\n"));
}

TEST_F(DirToolTest, ADirectoryThatCannotBeReadListsNothing) {
    DirectoryDisk good;
    good.addEntry({"GOOD", 20, 20, {}});
    d88test::DiskBuilder noTrackZero = DirectoryDisk().builder();
    // An offset of zero for track 0 gives the second disk no track 0, so none of its directory can
    // be read. Its mode line is printed with nothing under it, and the status stays 0.
    noTrackZero.setTrackOffset(0, 0);
    const ToolResult r = run(d88test::concat({good.build(), noTrackZero.build()}), {"0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "30\nGOOD          TRACK:02 SECTOR:03 SIZE:0200\n30\n");
    EXPECT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.err, sjis("ディスク 1 トラック 00 セクタ 02: ディレクトリのセクタが足りません "
                          "(0 / 3072 バイトを読みました)\n"));
}

TEST_F(DirToolTest, AFileLargerThanTheBufferIsCutToIt) {
    DirectoryDisk disk(164);
    // 0..1500 is 1501 sectors, 768512 bytes, listed as bba00. The buffer holds 737280 bytes, which
    // is 1440 sectors, so only logical 0..1439 are written even though 1476 exist.
    disk.addEntry({"HUGE", 0, 1500, {}});
    const ToolResult r = run(disk.build(), {"0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "30\nHUGE          TRACK:00 SECTOR:01 SIZE:bba00\n");
    EXPECT_EQ(r.files.at("HUGE"), disk.sectors(0, 1440));
    EXPECT_EQ(r.err, sjis("ディスク 0 ファイル「HUGE」: 768512 バイトはバッファに収まらないため "
                          "737280 バイトに切り詰めます\n"));
}

// ---- Names that cannot be used as files ----

TEST_F(DirToolTest, ANameWithASlashIsNeverUsedAndTheRunGoesOn) {
    // A real directory named sub exists, so "sub/x" could be created if the name were used. The
    // listing afterwards shows sub/ with nothing inside it.
    ASSERT_EQ(mkdir((work_.path() + "/sub").c_str(), 0755), 0);
    DirectoryDisk disk;
    disk.addEntry({"sub/x", 20, 20, {}})
        .addEntry({"/tmp/x", 21, 21, {}})
        .addEntry({"OK", 22, 22, {}});
    const ToolResult r = run(disk.build(), {"0"});
    // Status 1 reports the skipped names, yet OK is still written.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files.count("sub/"), 1u);
    EXPECT_EQ(r.files.at("OK"), disk.sectors(22, 1));
    EXPECT_EQ(r.err,
              sjis("ディスク 0 ファイル「sub/x」: 名前に / が含まれるため書き出しません\n"
                   "ディスク 0 ファイル「/tmp/x」: 名前に / が含まれるため書き出しません\n"));
}

TEST_F(DirToolTest, NamesThatCannotBeCreatedAreReportedAndTheRunGoesOn) {
    DirectoryDisk disk;
    disk.addEntry({"", 20, 20, {}})
        .addEntry({".", 21, 21, {}})
        .addEntry({"..", 22, 22, {}})
        .addEntry({"OK", 23, 23, {}});
    const ToolResult r = run(disk.build(), {"0"});
    EXPECT_EQ(r.status, 1);
    // An empty name leaves its 14 columns blank. "." and ".." name directories that exist in every
    // directory, so both are refused on that ground.
    EXPECT_EQ(r.out,
              "30\n"
              "              TRACK:02 SECTOR:03 SIZE:0200\n"
              ".             TRACK:02 SECTOR:04 SIZE:0200\n"
              "..            TRACK:02 SECTOR:05 SIZE:0200\n"
              "OK            TRACK:02 SECTOR:06 SIZE:0200\n");
    EXPECT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files.at("OK"), disk.sectors(23, 1));
    EXPECT_EQ(r.err,
              sjis("ディスク 0 ファイル「」: 書き出せません\n"
                   "ディスク 0 ファイル「.」: 同じ名前のディレクトリがあるため書き出しません\n"
                   "ディスク 0 ファイル「..」: 同じ名前のディレクトリがあるため書き出しません\n"));
}

// ---- Read errors and memory ----

// Two disks; the second one's SECOND spans logical sectors 30 and 31.
struct TwoDisks {
    DirectoryDisk first;
    DirectoryDisk second;
    Bytes image;
    TwoDisks() {
        first.addEntry({"FIRST", 20, 20, {}});
        second.addEntry({"SECOND", 30, 31, {}});
        image = d88test::concat({first.build(), second.build()});
    }
    // The first disk's header holds its size as a little-endian 32-bit value at 0x1C, and that is
    // where the second disk begins.
    int64_t secondDiskStart() const { return d88test::le32At(image, 0x1C); }
    // Where the data of logical sector L of the second disk lies.
    int64_t secondDiskData(int logical) const {
        // A disk header's track offsets start at 0x20, four bytes each, relative to the disk.
        // Logical 31 uses the offset of track 31/9 = 3.
        const int64_t trackOffset =
            d88test::le32At(image, secondDiskStart() + 0x20 + 4 * (logical / 9));
        // Each record is a 16-byte header and 512 bytes of data, so logical 31 is record 31%9 = 4,
        // and its data lies 4 * 528 + 16 bytes past the track's start.
        return secondDiskStart() + trackOffset + (logical % 9) * (16 + 512) + 16;
    }
};

// SECOND spans two sectors, hence 0400.
const std::string kListingOfTwoDisks =
    "30\nFIRST         TRACK:02 SECTOR:03 SIZE:0200\n"
    "30\nSECOND        TRACK:03 SECTOR:04 SIZE:0400\n";

TEST_F(DirToolTest, AReadErrorPartWayIsToldForItsDiskAndTheRunFails) {
    const TwoDisks disks;
    // The failing byte lies 100 bytes into SECOND's second sector, logical 31, which is why the
    // message names track 03 sector 05.
    const int64_t at = disks.secondDiskData(31) + 100;
    const d88test::ReadFault fault(at, at + 1);
    const ToolResult r = run(disks.image, {"0"});
    // The listing and both files are still produced, but the read error makes the status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kListingOfTwoDisks);
    EXPECT_EQ(r.err,
              sjis("ディスク 1 ファイル「SECOND」 トラック 03 セクタ 05: セクタのデータが 100 / "
                   "512 バイトしかありません (続く 412 バイトを 0 で埋めました)\n"
                   "ディスク 1: イメージファイルの読み込みでエラーが起きました "
                   "(読めなかった部分は欠けています)\n"));
    Bytes second = disks.second.sectors(30, 2);
    // Everything from byte 100 of the second sector onward is zeros: 412 of its 512 bytes.
    std::fill(second.begin() + 512 + 100, second.end(), 0);
    EXPECT_EQ(r.files.at("SECOND"), second);
    EXPECT_EQ(r.files.at("FIRST"), disks.first.sectors(20, 1));
}

// The chain of disk headers is cut by the error: the disks before it are
// extracted, and the one that could not be read is named.
TEST_F(DirToolTest, AReadErrorInTheChainOfDisksIsToldAfterTheDisksFound) {
    const TwoDisks disks;
    // Offset 0x1C of the second disk's header is its disk size, the link to any next disk, so
    // failing those four bytes cuts the chain there.
    const int64_t at = disks.secondDiskStart() + 0x1C;
    const d88test::ReadFault fault(at, at + 4);
    const ToolResult r = run(disks.image, {"0"});
    EXPECT_EQ(r.status, 1);
    // The second disk is neither listed nor extracted.
    EXPECT_EQ(r.out, "30\nFIRST         TRACK:02 SECTOR:03 SIZE:0200\n");
    EXPECT_EQ(r.err, sjis("ディスク 1: イメージファイルの読み込みでエラーが起きました "
                          "(読めなかった部分は欠けています)\n"));
    EXPECT_EQ(r.files.size(), 1u);
}

TEST_F(DirToolTest, WithoutMemoryForTheIndexTheRunStopsAndSaysSo) {
    const TwoDisks disks;
    // runWithArgv writes no image, so this test puts the image in place itself.
    EXPECT_TRUE(d88test::writeFile(images_.file("disk.d88"), disks.image));
    const ToolResult r =
        runWithArgv({images_.file("disk.d88"), "0"}, DirectorySector::FromMode, 1000);
    EXPECT_EQ(r.status, 1);
    // The mode line is printed before the memory failure, and no files follow it.
    EXPECT_EQ(r.out, "30\n");
    EXPECT_EQ(r.err, sjis("ディスク 0: メモリが足りません\n"));
    EXPECT_TRUE(r.files.empty());
}

// ---- Command line ----

TEST_F(DirToolTest, WrongArgumentCountsPrintTheUsage) {
    // Only the image path and no mode: the mode variant prints its usage.
    EXPECT_EQ(run(DirectoryDisk().build(), {}).err, "Usage: d88dir [d88file] [0~2]\n");
    // An extra argument makes the fixed variant print its own usage, with status 1 and nothing on
    // standard output.
    const ToolResult fixed = run(DirectoryDisk().build(), {"0"}, DirectorySector::FixedAtTwo);
    EXPECT_EQ(fixed.status, 1);
    EXPECT_EQ(fixed.out, "");
    EXPECT_EQ(fixed.err, "Usage: d88dir [d88file]\n");
}

TEST_F(DirToolTest, AnImageThatCannotBeOpenedIsReported) {
    // runWithArgv creates no image, so this path does not exist.
    const ToolResult r = runWithArgv({images_.file("missing.d88"), "0"}, DirectorySector::FromMode);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, sjis("ファイルをオープンできません\n"));
}

}  // namespace

namespace {

// ---- Images crafted to make every lookup walk a track of 65535 records ----

// What logical sector L of the long track image holds.
Bytes longTrackSector(int logical, const Bytes& image) {
    // The same mapping the listing uses: nine sectors a track, and R = logical%9+1.
    const int track = logical / 9;
    const int r = logical % 9 + 1;
    if (track == 0 && r >= 2 && r <= 7) {
        // The directory sectors: find them in the image by their position
        // among the 1476 real records at the track's end.
        const size_t realStart = image.size() - 82 * 2 * 9 * (16 + 512);
        // R 1 is the first of those records. Data follows each record's 16-byte header.
        const size_t at = realStart + static_cast<size_t>(r - 1) * (16 + 512) + 16;
        return Bytes(image.begin() + static_cast<long>(at),
                     image.begin() + static_cast<long>(at) + 512);
    }
    // Every other sector holds the builder's pattern of its track index and R.
    return d88test::sectorPattern(track, r, 512);
}

TEST_F(DirToolTest, ALongTrackNamedByEveryTableEntryGivesExactFiles) {
    const Bytes image = d88test::longTrackDirectoryImage(1440, 82, 1);
    const ToolResult r = run(image, {"0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string expectedOut = "30\n";
    for (int i = 0; i < 192; ++i) {
        char line[64];
        // Each of the 192 entries names 1440 sectors from logical 0: 1440 * 512 = 737280 = b4000,
        // listed at track 00 sector 01. The names repeat every 16 entries.
        std::snprintf(line, sizeof line, "FILE%02d        TRACK:00 SECTOR:01 SIZE:b4000\n", i % 16);
        expectedOut += line;
    }
    EXPECT_EQ(r.out, expectedOut);
    Bytes expected;
    for (int logical = 0; logical < 1440; ++logical) {
        const Bytes s = longTrackSector(logical, image);
        expected.insert(expected.end(), s.begin(), s.end());
    }
    // There are sixteen distinct names among the 192 entries, each rewritten with the same bytes.
    ASSERT_EQ(r.files.size(), 16u);
    EXPECT_EQ(r.files.at("FILE00"), expected);
    EXPECT_EQ(r.files.at("FILE15"), expected);
}

TEST_F(DirToolTest, SixtyFourDisksSharingOneLongTrackAreAllListed) {
    // Sixty-four disks of one nine-sector track each, with their directories sharing the long
    // track.
    const Bytes image = d88test::longTrackDirectoryImage(9, 1, 64);
    const ToolResult r = run(image, {}, DirectorySector::FixedAtTwo);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The fixed variant prints no mode lines, so each of the 64 disks gives exactly 192 lines.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 64 * 192);
    ASSERT_EQ(r.files.size(), 16u);
    // Nine sectors of 512 bytes, the first holding the pattern of track 0 R 1.
    EXPECT_EQ(r.files.at("FILE07").size(), 9u * 512);
    EXPECT_EQ(Bytes(r.files.at("FILE07").begin(), r.files.at("FILE07").begin() + 512),
              d88test::sectorPattern(0, 1, 512));
}

}  // namespace
