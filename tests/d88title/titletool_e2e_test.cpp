// The built program, run in a fresh directory: exit status, the exact bytes
// on standard output, whether standard error stayed empty, and every file
// that the run left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "expectedtext.h"
#include "programinscratch.h"
#include "runprogram.h"
#include "titledisk.h"
#include "titletest.h"

namespace d88test {
namespace {

using d88test::Files;

// Size of one file sector in both layouts; it is the same value as kFileSector in titletest.h, and
// the expected file sizes below are counted in it.
constexpr int kSector = 1024;

// Copies the characters without a terminating zero, so the result compares equal to a file holding
// just that text.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A 2HD-layout disk with files in both directories, one of them over a
// track boundary, and a 2DD-layout disk with two files.
TitleDisk sample2HD() {
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(0, {"OPENING", 3, 4, 4, 2, text("first file of directory 0")});
    disk.addEntry(0, {"MAP", 10, 1, 10, 1, {}});
    disk.addEntry(1, {"MUSIC", 3, 4, 4, 2, text("first file of directory 1")});
    return disk;
}

TitleDisk sample2DD() {
    TitleDisk disk(TitleLayout::TwoDD);
    disk.addEntry(0, {"START", 2, 5, 3, 1, text("a file over the cylinder gap")});
    disk.addEntry(0, {"END", 20, 1, 21, 5, {}});
    return disk;
}

class TitleProgram : public d88test::ProgramInScratch {
  protected:
    TitleProgram() : ProgramInScratch(D88TITLE_BIN) {}
};

TEST_F(TitleProgram, WithoutArgumentsItPrintsItsNameAndOpensNothing) {
    // argv0 replaces the program name the child sees, so the echoed line proves the name is
    // printed as given rather than a fixed string.
    RunOptions named;
    named.argv0 = "my-d88title";
    const RunResult result = run({}, named);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "my-d88title\n");
    EXPECT_EQ(result.err, "");

    RunOptions nothing;
    // With an empty argv the child gets argc 0; the test expects no output at all, not even an
    // empty line.
    nothing.emptyArgv = true;
    const RunResult empty = run({}, nothing);
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "");
    EXPECT_TRUE(files().empty());
}

// The image is opened before the arguments are counted, so a missing image
// is what every count from one up reports, and no output file is touched.
TEST_F(TitleProgram, AMissingImageIsReportedWhateverFollowsIt) {
    const std::vector<std::string> more{"out.bin", "0", "0", "1", "0", "0", "0"};
    // extra runs from 0 to 7, so argument counts 1 through 8 are tried, covering the extract,
    // wrong-count and cut-out shapes alike.
    for (size_t extra = 0; extra <= more.size(); ++extra) {
        SCOPED_TRACE(extra + 1);
        std::vector<std::string> args{"no-such.d88"};
        args.insert(args.end(), more.begin(), more.begin() + static_cast<long>(extra));
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 1);
        // The expected output is the prefix plus the name only, with no newline added by the test.
        EXPECT_EQ(result.out, kOpenFailedPrefix + "no-such.d88");
        EXPECT_EQ(result.err, "");
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(TitleProgram, ThreeOrFourArgumentsAreTheWrongCount) {
    const std::string image = storeOutside(sample2HD().build());
    // Counts 1 and 2 extract and 5 or more cut out, so 3 and 4 are the only counts that reach this
    // message.
    for (const auto& args : {std::vector<std::string>{image, "out.bin", "0"},
                             std::vector<std::string>{image, "out.bin", "0", "0"}}) {
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, kArgumentCountLine);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_TRUE(files().empty());
}

TEST_F(TitleProgram, OneArgumentExtractsEveryFileOfA2HDLayoutDisk) {
    const TitleDisk disk = sample2HD();
    const RunResult result = run({storeOutside(disk.build())});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kAnnounce2HDLine);
    EXPECT_EQ(result.err, "");
    const Files expected{
        {"OPENING", disk.fileBytes(0, {"OPENING", 3, 4, 4, 2, {}})},
        {"MAP", sectorPattern(20, 1, kSector)},
        {"MUSIC", disk.fileBytes(1, {"MUSIC", 3, 4, 4, 2, {}})},
    };
    // Comparing the whole directory map also proves that nothing besides the three entries was
    // written.
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(head(files()["OPENING"], 25), text("first file of directory 0"));
    EXPECT_EQ(files()["MUSIC"].size(), 4u * kSector);
}

TEST_F(TitleProgram, OneArgumentExtractsEveryFileOfA2DDLayoutDisk) {
    const TitleDisk disk = sample2DD();
    const RunResult result = run({storeOutside(disk.build())});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kAnnounce2DDLine);
    EXPECT_EQ(result.err, "");
    const Bytes first = sectorPattern(4, 5, kSector);
    const Files expected{
        {"START", concat({text("a file over the cylinder gap"),
                          Bytes(first.begin() + 28, first.end()), sectorPattern(5, 1, kSector)})},
        {"END", disk.fileBytes(0, {"END", 20, 1, 21, 5, {}})},
    };
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(files()["END"].size(), 10u * kSector);
}

// The second argument is upper-cased byte by byte, a to z only, wherever the
// byte stands, the second byte of a two-byte character included.
TEST_F(TitleProgram, TheFilterIsUpperCasedInAsciiOnly) {
    TitleDisk disk(TitleLayout::TwoDD);
    // Every entry points at the same single sector, so each written file must equal the pattern of
    // track 4 sector 1, and only which names appear tells the cases apart.
    for (const char* name : {"ABC1", "abc1", "ABC", "\x83\x50", "\x83\x70", "\x88\x9f"}) {
        disk.addEntry(0, {name, 2, 1, 2, 1, {}});
    }
    const std::string image = storeOutside(disk.build());
    struct FilterCase {
        std::string filter;
        std::set<std::string> extracted;
    };
    // "aBc" yields only ABC, so the match is exact, not a prefix; the trailing byte 0x70 lies in a
    // to z and becomes 0x50, so only the entry ending in 0x50 matches; the last multibyte name has
    // no such byte and matches unchanged; an empty filter extracts nothing.
    const FilterCase cases[] = {
        {"abc1", {"ABC1"}},         {"aBc", {"ABC"}}, {"\x83\x70", {"\x83\x50"}},
        {"\x88\x9f", {"\x88\x9f"}}, {"", {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filter);
        // A fresh directory per case keeps the files of earlier cases out of this case's set.
        ScratchDir fresh;
        const RunResult result = d88test::runProgram(D88TITLE_BIN, {image, c.filter}, fresh.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, kAnnounce2DDLine);
        EXPECT_EQ(result.err, "");
        std::set<std::string> written;
        for (const auto& [name, bytes] : fresh.contents()) {
            EXPECT_EQ(bytes, sectorPattern(4, 1, kSector));
            written.insert(name);
        }
        EXPECT_EQ(written, c.extracted);
    }
}

TEST_F(TitleProgram, ADiskOfNeitherLayoutIsUnsupported) {
    // Dropping the last sector of track 40 is enough for neither layout to be recognised; the
    // empty image is the other extreme.
    DiskBuilder damaged = sample2HD().builder();
    damaged.track(40).pop_back();
    for (const std::string& image :
         {storeOutside({}, "empty.d88"), storeOutside(damaged.build(), "damaged.d88")}) {
        for (const auto& args :
             {std::vector<std::string>{image}, std::vector<std::string>{image, "opening"}}) {
            const RunResult result = run(args);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, kUnsupportedLine);
            EXPECT_EQ(result.err, "");
        }
    }
    EXPECT_TRUE(files().empty());
}

// Tracks 0 and 1 of the 2HD layout hold 16 sectors of 256 bytes each.
TEST_F(TitleProgram, FiveOrMoreArgumentsCutOutARunOfSectors) {
    const std::string image = storeOutside(sample2HD().build());
    struct CutCase {
        std::vector<std::string> numbers;
        std::string announced;
        Bytes file;
    };
    const CutCase cases[] = {
        {{"0", "0", "1"}, "diskno: 0 track: 0 sector: 1 size:0", sectorPattern(0, 1, 256)},
        {{"0", "0", "16", "600"},
         "diskno: 0 track: 0 sector:16 size:600",
         concat({sectorPattern(0, 16, 256), sectorPattern(1, 1, 256), sectorPattern(1, 2, 88)})},
        {{"0", "1", "2", "10", "x"},
         "diskno: 0 track: 1 sector: 2 size:10",
         sectorPattern(1, 2, 10)},
        {{"0", "0x1", "0x2", "010", "1", "2", "3"},
         "diskno: 0 track: 1 sector: 2 size:8",
         sectorPattern(1, 2, 8)},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.announced);
        std::vector<std::string> args{image, "cut.bin"};
        args.insert(args.end(), c.numbers.begin(), c.numbers.end());
        const RunResult result = run(args);
        EXPECT_EQ(result.status, 0);
        // The announced text pads the track to three places and the sector to two, as "track:160"
        // against "track: 0" shows.
        EXPECT_EQ(result.out, cutOutAnnouncement(c.announced));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(files(), (Files{{"cut.bin", c.file}}));
    }
}

TEST_F(TitleProgram, EveryCutOutFailureHasItsLinesAndStatus) {
    const std::string image = storeOutside(sample2HD().build());
    struct FailureCase {
        std::vector<std::string> numbers;
        int status;
        std::string out;
        Files files;
    };
    const FailureCase cases[] = {
        {{"0", "0", "1", "-1"},
         1,
         cutOutAnnouncement("diskno: 0 track: 0 sector: 1 size:-1") + kBadSizeLine,
         {}},
        {{"0", "0", "0"},
         2,
         cutOutAnnouncement("diskno: 0 track: 0 sector: 0 size:0") + kNoSuchSectorLine + "2\n",
         {}},
        {{"0", "160", "1"},
         3,
         cutOutAnnouncement("diskno: 0 track:160 sector: 1 size:0") + kNoSuchSectorLine + "3\n",
         {{"cut.bin", {}}}},
        {{"0", "2", "6"},
         4,
         cutOutAnnouncement("diskno: 0 track: 2 sector: 6 size:0") + kNoSuchSectorLine + "4\n",
         {{"cut.bin", {}}}},
        {{"1", "0", "1"}, 255, kNoSuchDiskLine, {}},
        {{"-1", "0", "1"}, 255, kNoSuchDiskLine, {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.status);
        // Removed before each case, because cases 3 and 4 leave an empty cut.bin that would
        // otherwise appear in the next case's listing.
        std::remove(path("cut.bin").c_str());
        std::vector<std::string> args{image, "cut.bin"};
        args.insert(args.end(), c.numbers.begin(), c.numbers.end());
        const RunResult result = run(args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(files(), c.files);
    }
}

// Refused names and files that cannot be written in full are reported on
// standard error and end the run with status 1; the other files are written.
TEST_F(TitleProgram, FilesThatCannotBeWrittenEndWithStatus1) {
    TitleDisk disk(TitleLayout::TwoHD);
    disk.addEntry(0, {"../UP", 2, 1, 2, 1, {}});
    disk.addEntry(0, {"BIG", 2, 1, 3, 5, {}});
    disk.addEntry(1, {"SMALL", 2, 1, 2, 1, {}});
    RunOptions limited;
    // A limit of 4096 bytes holds four file sectors, so the 10-sector BIG is cut short while the
    // one-sector SMALL fits.
    limited.fileSizeLimit = 4096;
    const RunResult result = run({storeOutside(disk.build())}, limited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kAnnounce2HDLine);
    // The refused name and the short file are both named on standard error; SMALL, written in
    // full, must not be.
    EXPECT_NE(result.err.find("../UP"), std::string::npos);
    EXPECT_NE(result.err.find("BIG"), std::string::npos);
    EXPECT_EQ(result.err.find("SMALL"), std::string::npos);
    const Files written = files();
    EXPECT_EQ(written.count("../UP"), 0u);
    // SMALL sits in directory 1, whose expected data comes from track 5 rather than track 4.
    EXPECT_EQ(written.at("SMALL"), sectorPattern(5, 1, kSector));
    EXPECT_LT(written.at("BIG").size(), 10u * kSector);
}

TEST_F(TitleProgram, ACutOutThatCannotBeWrittenEndsWithStatus1) {
    const std::string image = storeOutside(sample2HD().build());
    RunOptions limited;
    limited.fileSizeLimit = 4096;
    // 8192 bytes exceed the 4096-byte limit, so the write fails after the announcement has been
    // printed.
    const RunResult full = run({image, "cut.bin", "0", "2", "1", "8192"}, limited);
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, cutOutAnnouncement("diskno: 0 track: 2 sector: 1 size:8192"));
    EXPECT_NE(full.err.find("cut.bin"), std::string::npos);

    // The output cannot be created in a missing directory; this is still status 1, not one of the
    // sector statuses.
    const RunResult nowhere = run({image, "no-such-dir/cut.bin", "0", "0", "1"});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.out, cutOutAnnouncement("diskno: 0 track: 0 sector: 1 size:0"));
    EXPECT_NE(nowhere.err.find("no-such-dir/cut.bin"), std::string::npos);
}

// Damaged sectors are reported but are no failure: the files are written
// whole, the status stays 0 and standard output as it would be.
TEST_F(TitleProgram, DamagedSectorsAreReportedOnStandardErrorOnly) {
    TitleDisk disk(TitleLayout::TwoDD);
    disk.addEntry(0, {"HOLE", 2, 1, 2, 2, {}});
    DiskBuilder damaged = disk.builder();
    damaged.setSectorData(4, 2, {});
    const RunResult result = run({storeOutside(damaged.build())});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kAnnounce2DDLine);
    EXPECT_NE(result.err.find("HOLE"), std::string::npos);
    EXPECT_EQ(files(), (Files{{"HOLE", concat({sectorPattern(4, 1, kSector), zeros(kSector)})}}));
}

// ---- What may not be written ----

TEST_F(TitleProgram, LinksPipesAndDirectoriesUnderEntryNamesAreRefused) {
    const ScratchDir elsewhere;
    const std::string victim = elsewhere.file("victim");
    ASSERT_TRUE(writeFile(victim, text("keep")));
    ASSERT_EQ(symlink(victim.c_str(), path("LINK").c_str()), 0);
    ASSERT_EQ(mkfifo(path("PIPE").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("DIR").c_str(), 0755), 0);
    TitleDisk disk(TitleLayout::TwoDD);
    for (const char* name : {"LINK", "PIPE", "DIR", "KEEP"}) {
        disk.addEntry(0, {name, 2, 1, 2, 1, {}});
    }
    const RunResult result = run({storeOutside(disk.build())});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kAnnounce2DDLine);
    EXPECT_EQ(result.err,
              sjis("ファイル「LINK」: 同じ名前のシンボリックリンクがあるため書き出しません\n"
                   "ファイル「PIPE」: 同じ名前の名前付きパイプがあるため書き出しません\n"
                   "ファイル「DIR」: 同じ名前のディレクトリがあるため書き出しません\n"));
    const Bytes kept = sectorPattern(4, 1, kSector);
    // entries() describes each name by its kind, so the link, pipe and directory are shown to be
    // left exactly as made, while KEEP is written normally.
    EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                             {"LINK", "link:" + victim},
                             {"PIPE", "fifo"},
                             {"DIR", "dir"},
                             {"KEEP", "file:" + std::string(kept.begin(), kept.end())}}));
    EXPECT_EQ(readFile(victim), text("keep"));
}

// Both layouts, the image read from the working directory under the name of
// one of its entries.
TEST_F(TitleProgram, AnEntryNamedLikeTheImageLeavesTheImageWhole) {
    for (const TitleLayout layout : {TitleLayout::TwoHD, TitleLayout::TwoDD}) {
        SCOPED_TRACE(layout == TitleLayout::TwoHD ? "2HD" : "2DD");
        const ScratchDir fresh;
        TitleDisk disk(layout);
        // addEntry returns the disk, so the two calls chain.
        disk.addEntry(0, {"G.D88", 2, 1, 2, 1, {}}).addEntry(0, {"OK", 2, 2, 2, 2, {}});
        const Bytes bytes = disk.build();
        ASSERT_TRUE(writeFile(fresh.file("G.D88"), bytes));
        const RunResult result = d88test::runProgram(D88TITLE_BIN, {"G.D88"}, fresh.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, layout == TitleLayout::TwoHD ? kAnnounce2HDLine : kAnnounce2DDLine);
        EXPECT_EQ(
            result.err,
            sjis("ファイル「G.D88」: 読み込み中のイメージファイルそのものなので書き出しません\n"));
        // G.D88 must still hold the whole image and OK its one sector, so the refusal neither
        // truncated the image nor stopped the other entry.
        EXPECT_EQ(fresh.contents(),
                  (Files{{"G.D88", bytes}, {"OK", disk.fileBytes(0, {"OK", 2, 2, 2, 2, {}})}}));
    }
}

// The cut-out's output may be any path, links followed, but not the image.
TEST_F(TitleProgram, TheCutOutNeverWritesOverTheImage) {
    const Bytes bytes = sample2HD().build();
    ASSERT_TRUE(writeFile(path("img.d88"), bytes));
    ASSERT_EQ(symlink("img.d88", path("link").c_str()), 0);
    // A direct name, a symbolic link and a "./" spelling are all expected to be refused, so the
    // check cannot rest on comparing the name strings alone.
    for (const char* output : {"img.d88", "link", "./img.d88"}) {
        SCOPED_TRACE(output);
        const RunResult result = run({"img.d88", output, "0", "0", "1", "600"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, cutOutAnnouncement("diskno: 0 track: 0 sector: 1 size:600"));
        EXPECT_EQ(result.err,
                  sjis(std::string("ファイル「") + output +
                       "」: 読み込み中のイメージファイルそのものなので書き出しません\n"));
        // The image is reread after each attempt, so a later case would also fail if an earlier
        // one had damaged it.
        EXPECT_EQ(readFile(path("img.d88")), bytes);
    }
}

TEST_F(TitleProgram, OutputThatCannotBeWrittenFailsTheRun) {
    // The test needs a device on which every write fails; where there is none it is skipped rather
    // than failed.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const std::string image = storeOutside(sample2DD().build());
    const RunResult result =
        runProgram("/bin/sh", {"-c", "\"$0\" \"$1\" > /dev/full", D88TITLE_BIN, image});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, sjis("標準出力に書き込めません\n"));
    // START and END are still written; only the failed write to standard output turns the status
    // to 1.
    EXPECT_EQ(files().size(), 2u) << "the files are written all the same";
}

}  // namespace
}  // namespace d88test
