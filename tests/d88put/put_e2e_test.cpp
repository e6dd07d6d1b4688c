// The built program, run in a fresh directory: exit status, the exact bytes
// on standard output and standard error, and every file there afterwards.
// Each refusal leaves the image as it was and creates nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "casename.h"
#include "dirdisk.h"
#include "programinscratch.h"
#include "runprogram.h"
#include "sanitizer.h"
#include "sjis.h"
#include "titledisk.h"

namespace d88test {
namespace {

using d88test::Files;

// The string's characters as bytes, without a terminator.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Appended after messages about the command line itself, not after those about the image or files.
const std::string kSeeHelp = sjis("詳しくは d88put --help を見てください\n");

// Four tracks of 16 sectors of 256 bytes, R 1 to 16.
Bytes plainDisk() {
    // Each record is a 16-byte header and 256 bytes, 272 in all, after the 0x2B0-byte disk header.
    DiskBuilder disk;
    for (int track = 0; track < 4; ++track) {
        disk.addStandardTrack(track, 1, 16, 1);
    }
    return disk.build();
}

// Track index 1 starts inside the data of sector 2 of track index 0, where
// that data holds a record header of its own (C 0 H 1 R 1 N 1, one record,
// no data): writing sector 2 would take track 1's only record away.
Bytes trackInsideASector() {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, 4, 1);
    Bytes data = sectorPattern(0, 2, 256);
    const uint8_t header[16] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Sixty-four bytes into sector 2's data, which is where track index 1's offset will point.
    std::copy(std::begin(header), std::end(header), data.begin() + 64);
    disk.setSectorData(0, 2, data);
    // Sector 2's data begins after the disk header and one record of 16 + 256.
    disk.setTrackOffset(1, 0x2B0 + 272 + 16 + 64);
    return disk.build();
}

// Disk 1 begins where the data of the last sector of disk 0 begins: its
// header is those 256 bytes (zero but for a disk size of one bare header)
// and 432 zero bytes after them.
Bytes diskInsideASector() {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, 2, 1);
    Bytes last(256, 0);
    // A little-endian 0x2B0 at 0x1C makes disk 1's own size just its header.
    putLe32(last, 0x1C, 0x2B0);
    disk.setSectorData(0, 2, last);
    // Its data follows the disk header and two record headers and one sector.
    disk.setDiskSize(0x2B0 + 272 + 16);
    Bytes image = disk.build();
    // The sector supplies 256 of disk 1's 0x2B0 header bytes, and these 432 zeros complete it.
    image.insert(image.end(), 0x2B0 - 256, 0);
    return image;
}

// A 2HD layout disk whose directory 0 names two files whose names differ
// only in second bytes of two-byte characters: テスト (83 65 83 58 83 67)
// at logical track 3 sector 4, and ウスエ (83 45 83 58 83 47), the same
// name upper-cased byte by byte, at logical track 4 sector 1.
Bytes katakanaDisk() {
    // A 2HD layout disk with both entries in directory 0.
    TitleDisk d(TitleLayout::TwoHD);
    d.addEntry(0, {sjis("テスト"), 3, 4, 3, 4, {}});
    d.addEntry(0, {sjis("ウスエ"), 4, 1, 4, 1, {}});
    return d.build();
}

// Track index 1 names the records of track index 0 again.
Bytes aliasedDisk() {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, 4, 1);
    // 0x2B0 is where track index 0's first record starts, so both track indices read the same four
    // records.
    disk.setTrackOffset(1, 0x2B0);
    return disk.build();
}

// The optional callback edits the builder before the image is made, so a case can remove or
// shorten records.
Bytes directoryDisk(const std::function<void(DiskBuilder&)>& damage = {}) {
    DirectoryDisk d;
    // DIR names logical 1..2, which are R 2 and R 3 of track 0 and so directory sectors.
    d.addEntry({"FILE", 30, 33, {}}).addEntry({"DIR", 1, 2, {}});
    DiskBuilder builder = d.builder();
    if (damage) {
        damage(builder);
    }
    return builder.build();
}

Bytes layoutDisk() {
    TitleDisk d(TitleLayout::TwoHD);
    // FILE runs from logical track 3 sector 4 to track 4 sector 2. The dry run shows four
    // 1024-byte sectors, 4096 bytes in all.
    d.addEntry(0, {"FILE", 3, 4, 4, 2, {}});
    d.addEntry(0, {"TWICE", 10, 1, 10, 1, {}});
    // TWICE appears in directory 0 and again in directory 1, so a title lookup finds it twice.
    d.addEntry(1, {"TWICE", 12, 2, 13, 1, {}});
    return d.build();
}

// One refusal: the image and FILE to write beforehand, the words after the program name, and the
// exact status and standard error expected.
struct RefusalCase {
    const char* what;
    Bytes image;
    Bytes file;
    // May contain @IMAGE, @FILE and @OUT.
    std::vector<std::string> words;  // after the program
    int status;
    std::string err;
};

// Every case ends with status 1 and with the image and FILE as written, so each refusal is shown
// to come before any write.
std::vector<RefusalCase> refusalCases() {
    const Bytes some = text("some bytes");
    // One byte more than the 4096 bytes of layoutDisk's FILE sectors.
    const Bytes tooLarge(4097, 1);
    return {
        {"neither -o nor --in-place",
         plainDisk(),
         some,
         {"@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("-o OUT と --in-place のどちらか一方だけを指定してください\n") + kSeeHelp},
        {"both -o and --in-place",
         plainDisk(),
         some,
         {"-o", "@OUT", "--in-place", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("-o OUT と --in-place のどちらか一方だけを指定してください\n") + kSeeHelp},
        {"OUT is the image",
         plainDisk(),
         some,
         {"-o", "@IMAGE", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("ファイル「@IMAGE」: 読み込み中のイメージファイルそのものなので書き出しません\n"
              "イメージを書き換えるときは --in-place を指定してください\n")},
        {"FILE larger than the image",
         plainDisk(),
         Bytes(plainDisk().size() + 1, 7),
         {"--in-place", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("ファイル「@FILE」: " + std::to_string(plainDisk().size() + 1) +
              " バイトあり、イメージ (" + std::to_string(plainDisk().size()) +
              " バイト) より大きいため書き込めません\n")},
        {"an unknown option",
         plainDisk(),
         some,
         {"--force", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("知らないオプションです: --force\n") + kSeeHelp},
        {"an unknown form",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "track", "0", "@FILE"},
         1,
         sjis("書き込み方 track を知りません (sectors, dir, title のどれかです)\n") + kSeeHelp},
        {"no operand", plainDisk(), some, {}, 1, sjis("引数の数が合っていません\n") + kSeeHelp},
        {"an operand too many",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "title", "A", "B", "@FILE"},
         1,
         sjis("引数の数が合っていません\n") + kSeeHelp},
        {"--disk with sectors",
         plainDisk(),
         some,
         {"--in-place", "--disk", "1", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("--disk は dir と title で使います (sectors ではディスクを DISK で指定します)\n") +
             kSeeHelp},
        {"a mode other than 0, 1, 2",
         directoryDisk(),
         some,
         {"--in-place", "@IMAGE", "dir", "12", "FILE", "@FILE"},
         1,
         sjis("モード 12 は 0, 1, 2 のどれかでなければなりません\n") + kSeeHelp},
        {"a file that cannot be read",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0", "0", "1", "@OUT"},
         1,
         sjis("ファイル「@OUT」: 読み込めません\n")},
        {"an empty file for a run",
         plainDisk(),
         {},
         {"--in-place", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("ファイル「@FILE」: 空なのでセクタに書き込むものがありません\n")},
        {"a disk the image lacks",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "1", "0", "1", "@FILE"},
         1,
         sjis("ディスク 1: イメージにありません\n")},
        {"sector 0",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0", "0", "0", "@FILE"},
         1,
         sjis("ディスク 0 トラック 0 セクタ 0: セクタが見つかりません\n")},
        {"a disk that is no number",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "zz", "0", "1", "@FILE"},
         1,
         sjis("zz は数ではありません (10 進数、0x で始まる 16 進数、0 で始まる 8 "
              "進数のどれかです)\n") +
             kSeeHelp},
        {"0x without digits",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0x", "0", "1", "@FILE"},
         1,
         sjis("0x は数ではありません (10 進数、0x で始まる 16 進数、0 で始まる 8 "
              "進数のどれかです)\n") +
             kSeeHelp},
        {"a track with junk after its digits",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0", "1x", "1", "@FILE"},
         1,
         sjis("1x は数ではありません (10 進数、0x で始まる 16 進数、0 で始まる 8 "
              "進数のどれかです)\n") +
             kSeeHelp},
        {"8 among octal digits",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0", "0", "08", "@FILE"},
         1,
         sjis("08 は数ではありません (10 進数、0x で始まる 16 進数、0 で始まる 8 "
              "進数のどれかです)\n") +
             kSeeHelp},
        {"a sign",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0", "-1", "1", "@FILE"},
         1,
         sjis("-1 は数ではありません (10 進数、0x で始まる 16 進数、0 で始まる 8 "
              "進数のどれかです)\n") +
             kSeeHelp},
        {"a sector beyond 32 bits",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0", "0", "4294967297", "@FILE"},
         1,
         sjis("4294967297 は大きすぎます\n") + kSeeHelp},
        {"--disk= with junk",
         directoryDisk(),
         some,
         {"--in-place", "--disk=1x", "@IMAGE", "dir", "0", "FILE", "@FILE"},
         1,
         sjis("1x は数ではありません (10 進数、0x で始まる 16 進数、0 で始まる 8 "
              "進数のどれかです)\n") +
             kSeeHelp},
        {"--disk= without a value",
         layoutDisk(),
         some,
         {"--in-place", "--disk=", "@IMAGE", "title", "FILE", "@FILE"},
         1,
         sjis("オプション --disk には値が必要です\n") + kSeeHelp},
        {"OUT is FILE",
         plainDisk(),
         some,
         {"-o", "@FILE", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis("ファイル「@FILE」: FILE と同じファイルなので書き出しません\n")},
        {"a sector holding another track's record header",
         trackInsideASector(),
         Bytes(256, 0xAA),
         {"--in-place", "@IMAGE", "sectors", "0", "0", "2", "@FILE"},
         1,
         sjis("ディスク 0 トラック 0 セクタ 2: データがディスク 0 トラック 1 "
              "のセクタのヘッダと重なります\n")},
        {"a sector holding another disk's header",
         diskInsideASector(),
         some,
         {"-o", "@OUT", "@IMAGE", "sectors", "0", "0", "2", "@FILE"},
         1,
         sjis("ディスク 0 トラック 0 セクタ 2: データがディスク 1 のヘッダと重なります\n")},
        {"a sector the track lacks",
         plainDisk(),
         some,
         {"--in-place", "@IMAGE", "sectors", "0", "2", "17", "@FILE"},
         1,
         sjis("ディスク 0 トラック 2 セクタ 17: セクタが見つかりません\n")},
        {"a run past the last track",
         plainDisk(),
         Bytes(300, 7),
         {"--in-place", "@IMAGE", "sectors", "0", "3", "16", "@FILE"},
         1,
         sjis("ディスク 0 トラック 4: セクタがありません\n")},
        {"a sector twice through an aliased track",
         aliasedDisk(),
         Bytes(1100, 7),
         {"--in-place", "@IMAGE", "sectors", "0", "0", "1", "@FILE"},
         1,
         sjis(
             "ディスク 0 トラック 1 セクタ 1: データがトラック 0 セクタ 1 のデータと重なります\n")},
        {"a file that does not fit",
         layoutDisk(),
         tooLarge,
         {"--in-place", "@IMAGE", "title", "file", "@FILE"},
         1,
         sjis("ディスク 0 ファイル「FILE」: @FILE (4097 バイト) はこのファイルのセクタ (4096 "
              "バイト) "
              "に収まりません\n")},
        {"a name no entry has",
         directoryDisk(),
         some,
         {"--in-place", "@IMAGE", "dir", "0", "NONE", "@FILE"},
         1,
         sjis("ディスク 0 ファイル「NONE」: ディレクトリにありません\n")},
        {"a name two entries share",
         layoutDisk(),
         some,
         {"--in-place", "@IMAGE", "title", "twice", "@FILE"},
         1,
         sjis("ディスク 0 ファイル「TWICE」: ディレクトリに 2 "
              "個あり、どれに書き込むか決められません:\n"
              "  ディレクトリ 0 のエントリ 1: 論理トラック 10 セクタ 1 から論理トラック 10 セクタ "
              "1\n"
              "  ディレクトリ 1 のエントリ 0: 論理トラック 12 セクタ 2 から論理トラック 13 セクタ "
              "1\n")},
        {"a disk of neither layout",
         directoryDisk(),
         some,
         {"--in-place", "@IMAGE", "title", "FILE", "@FILE"},
         1,
         sjis("ディスク 0: 2HD レイアウトでも 2DD レイアウトでもありません\n")},
        {"a missing sector of the span",
         directoryDisk([](DiskBuilder& d) { d.track(3).erase(d.track(3).begin() + 4); }),
         some,
         {"--in-place", "@IMAGE", "dir", "0", "FILE", "@FILE"},
         1,
         sjis("ディスク 0 トラック 3 セクタ 5: セクタが見つかりません\n")},
        {"a short sector of the span",
         directoryDisk([](DiskBuilder& d) { d.setSectorData(3, 6, Bytes(100, 0)); }),
         some,
         {"--in-place", "@IMAGE", "dir", "0", "FILE", "@FILE"},
         1,
         sjis("ディスク 0 トラック 3 セクタ 6: セクタのデータが 100 バイトしかありません (512 "
              "バイト書き込むはずでした)\n")},
        {"a file over its own directory",
         directoryDisk(),
         some,
         {"--in-place", "@IMAGE", "dir", "0", "DIR", "@FILE"},
         1,
         sjis("ディスク 0 トラック 0 セクタ 2: データがディレクトリのセクタ (トラック 0 セクタ 2) "
              "と重なります\n")},
        // Track 0 of a layout disk holds sectors of 256 bytes: no directory
        // starts there, and a disk without one lists no entry.
        {"a disk without the directory of the mode",
         layoutDisk(),
         some,
         {"--in-place", "@IMAGE", "dir", "1", "FILE", "@FILE"},
         1,
         sjis("ディスク 0 ファイル「FILE」: ディレクトリにありません\n")},
        {"a layout disk's second disk of neither layout",
         concat({layoutDisk(), directoryDisk()}),
         some,
         {"--in-place", "--disk", "1", "@IMAGE", "title", "FILE", "@FILE"},
         1,
         sjis("ディスク 1: 2HD レイアウトでも 2DD レイアウトでもありません\n")},
    };
}

// @IMAGE, @FILE and @OUT stand for the paths of the image, the file and the
// output in the scratch directory.
std::string withPaths(std::string s, const ScratchDir& dir) {
    const std::pair<std::string, std::string> names[] = {
        {"@IMAGE", "image.d88"}, {"@FILE", "new.bin"}, {"@OUT", "out.d88"}};
    for (const auto& [name, file] : names) {
        const std::string path = dir.file(file);
        // The search resumes where the path was put in.
        for (size_t at = s.find(name); at != std::string::npos; at = s.find(name, at)) {
            s.replace(at, name.size(), path);
        }
    }
    return s;
}

class PutProgram : public d88test::ProgramInScratch {
  protected:
    // D88PUT_BIN is the built program; the fixture runs it in a fresh scratch directory.
    PutProgram() : ProgramInScratch(D88PUT_BIN) {}
};

class PutRefusal : public PutProgram, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PutRefusal, RefusesWithItsMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    ASSERT_TRUE(writeFile(path("image.d88"), c.image));
    ASSERT_TRUE(writeFile(path("new.bin"), c.file));
    std::vector<std::string> words;
    for (const std::string& w : c.words) {
        // The placeholders are resolved against the scratch directory that run() uses.
        words.push_back(withPaths(w, work()));
    }
    const RunResult result = run(words);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    // Expected messages that quote a path go through the same substitution.
    EXPECT_EQ(result.err, withPaths(c.err, work()));
    // Only the two files written beforehand remain, unchanged: no OUT and no temporary file.
    const Files afterwards{{"image.d88", c.image}, {"new.bin", c.file}};
    EXPECT_EQ(files(), afterwards);
}

INSTANTIATE_TEST_SUITE_P(EveryRefusal, PutRefusal, ::testing::ValuesIn(refusalCases()),
                         CaseNumber());

// Where the data of file sector R of track index t (2 or more) of layoutDisk
// lies: after the disk header, two tracks of 16 records of 16 + 256 bytes,
// and five records of 16 + 1024 bytes per track before it.
long long layoutDataPosition(int track, int r) {
    // For track 6, R 4: 688 + 2 * 16 * 272 + 4 * 5 * 1040 + 3 * 1040 + 16 = 33328.
    return 0x2B0 + 2 * 16 * (16 + 256) + (track - 2) * 5 * (16 + 1024) + (r - 1) * (16 + 1024) + 16;
}

TEST_F(PutProgram, ADryRunListsTheSectorsAndWritesNothing) {
    const Bytes image = layoutDisk();
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    ASSERT_TRUE(writeFile(path("new.bin"), text("some bytes")));
    const RunResult result = run({"-n", path("image.d88"), "title", "file", path("new.bin")});
    EXPECT_EQ(result.status, 0);
    // Read from the traced numbers, each line holds disk, track index, C, H, R, N, offset in FILE,
    // bytes from FILE, zeros after them, and the data's position. The 10 bytes fill 10 of R 4's
    // 1024 bytes and leave 1014 zeros, and the three later sectors of FILE get 1024 zeros each.
    const std::string expected =
        "0 6 1 1 4 3 0 10 1014 " + std::to_string(layoutDataPosition(6, 4)) + "\n" +
        "0 6 1 1 5 3 10 0 1024 " + std::to_string(layoutDataPosition(6, 5)) + "\n" +
        "0 8 2 0 1 3 10 0 1024 " + std::to_string(layoutDataPosition(8, 1)) + "\n" +
        "0 8 2 0 2 3 10 0 1024 " + std::to_string(layoutDataPosition(8, 2)) + "\n";
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
    const Files afterwards{{"image.d88", image}, {"new.bin", text("some bytes")}};
    EXPECT_EQ(files(), afterwards);
}

// What the plan would do to the structure is known before writing: the dry
// run refuses what the run refuses, with the same message.
TEST_F(PutProgram, ADryRunRefusesWhatTheRunRefuses) {
    // Both images whose sector 2 holds part of the structure.
    for (const auto& [image, sector] :
         {std::pair{trackInsideASector(), "2"}, std::pair{diskInsideASector(), "2"}}) {
        ASSERT_TRUE(writeFile(path("image.d88"), image));
        ASSERT_TRUE(writeFile(path("new.bin"), Bytes(256, 0xAA)));
        const RunResult dry =
            run({"-n", path("image.d88"), "sectors", "0", "0", sector, path("new.bin")});
        const RunResult real = run({"-o", path("out.d88"), path("image.d88"), "sectors", "0", "0",
                                    sector, path("new.bin")});
        // The dry run prints no plan for a refused write.
        EXPECT_EQ(dry.status, 1);
        EXPECT_EQ(dry.out, "");
        EXPECT_NE(dry.err, "");
        EXPECT_EQ(real.status, dry.status);
        // Both runs give the same message, and no out.d88 is created.
        EXPECT_EQ(real.err, dry.err);
        const Files afterwards{{"image.d88", image}, {"new.bin", Bytes(256, 0xAA)}};
        EXPECT_EQ(files(), afterwards);
    }
}

// The sector before the one whose data holds track 1's record may be
// written: only the bytes of the structure are refused.
TEST_F(PutProgram, TheSectorsAroundAHiddenRecordAreWritten) {
    const Bytes image = trackInsideASector();
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    ASSERT_TRUE(writeFile(path("new.bin"), Bytes(256, 0xAA)));
    const RunResult result =
        run({"-o", path("out.d88"), path("image.d88"), "sectors", "0", "0", "1", path("new.bin")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    Bytes expected = image;
    // Sector 1's data starts at 0x2B0 + 16, and the hidden header 64 bytes into sector 2 is left
    // untouched.
    std::fill_n(expected.begin() + 0x2B0 + 16, 256, 0xAA);
    EXPECT_EQ(readFile(path("out.d88")), expected);
}

// The name is upper-cased only where it stands as one-byte characters, so
// テスト names テスト and never ウスエ, whatever case its letters are in.
TEST_F(PutProgram, ATwoByteNameNamesItsOwnFile) {
    const Bytes image = katakanaDisk();
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    ASSERT_TRUE(writeFile(path("new.bin"), text("some bytes")));
    const RunResult result =
        run({"-n", path("image.d88"), "title", sjis("テスト"), path("new.bin")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Logical track 3 of directory 0 is track index 6, cylinder 1, head 1.
    EXPECT_EQ(result.out,
              "0 6 1 1 4 3 0 10 1014 " + std::to_string(layoutDataPosition(6, 4)) + "\n");
    const RunResult mixed =
        run({"-n", path("image.d88"), "title", sjis("ウスエ"), path("new.bin")});
    EXPECT_EQ(mixed.status, 0);
    EXPECT_EQ(mixed.out,
              "0 8 2 0 1 3 0 10 1014 " + std::to_string(layoutDataPosition(8, 1)) + "\n");
}

// FILE under another name is still FILE: the result would replace it.
TEST_F(PutProgram, OutThatIsALinkToFileIsRefused) {
    const Bytes image = plainDisk();
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    ASSERT_TRUE(writeFile(path("new.bin"), Bytes(10, 0xEE)));
    // A hard link makes other.bin and new.bin the same file, so replacing other.bin would replace
    // FILE.
    ASSERT_EQ(link(path("new.bin").c_str(), path("other.bin").c_str()), 0);
    const RunResult result = run(
        {"-o", path("other.bin"), path("image.d88"), "sectors", "0", "0", "1", path("new.bin")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, sjis("ファイル「" + path("other.bin") +
                               "」: FILE と同じファイルなので書き出しません\n"));
    const Files afterwards{
        {"image.d88", image}, {"new.bin", Bytes(10, 0xEE)}, {"other.bin", Bytes(10, 0xEE)}};
    EXPECT_EQ(files(), afterwards);
}

TEST_F(PutProgram, ARunIsListedWithItsPiecesAcrossTracks) {
    ASSERT_TRUE(writeFile(path("image.d88"), plainDisk()));
    ASSERT_TRUE(writeFile(path("new.bin"), Bytes(600, 1)));
    const RunResult result =
        run({"--dry-run", path("image.d88"), "sectors", "0", "0", "0x10", path("new.bin")});
    EXPECT_EQ(result.status, 0);
    // Track index t's sector R holds its data at 0x2B0 + (16t + R - 1) * 272 + 16.
    EXPECT_EQ(result.out,
              "0 0 0 0 16 1 0 256 0 4784\n"
              "0 1 0 1 1 1 256 256 0 5056\n"
              "0 1 0 1 2 1 512 88 0 5328\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(PutProgram, OutGetsTheResultAndTheImageStaysAsItWas) {
    const Bytes image = layoutDisk();
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    const Bytes contents = text("the new file");
    ASSERT_TRUE(writeFile(path("new.bin"), contents));
    const RunResult result =
        run({"-o", path("out.d88"), path("image.d88"), "title", "FILE", path("new.bin")});
    EXPECT_EQ(result.status, 0);
    // With -o, nothing goes to standard output.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    Bytes expected = image;
    const long long at = layoutDataPosition(6, 4);
    // The 12 bytes of contents, then zeros to the end of the first sector.
    std::copy(contents.begin(), contents.end(), expected.begin() + at);
    std::fill(expected.begin() + at + static_cast<long>(contents.size()),
              expected.begin() + at + 1024, 0);
    // The other three sectors of FILE are zeroed.
    for (const auto& [track, r] : {std::pair{6, 5}, {8, 1}, {8, 2}}) {
        const long long sector = layoutDataPosition(track, r);
        std::fill(expected.begin() + sector, expected.begin() + sector + 1024, 0);
    }
    // The image stays as it was, and out.d88 gets the changed copy.
    const Files afterwards{{"image.d88", image}, {"new.bin", contents}, {"out.d88", expected}};
    EXPECT_EQ(files(), afterwards);
}

// A link is the user's choice: --in-place replaces the file it leads to, and
// -o through a link to the image is the image.
TEST_F(PutProgram, LinksLeadToTheImage) {
    ASSERT_EQ(mkdir(path("store").c_str(), 0755), 0);
    const Bytes image = plainDisk();
    ASSERT_TRUE(writeFile(path("store/image.d88"), image));
    // A relative symlink, resolved from the scratch directory.
    ASSERT_EQ(symlink("store/image.d88", path("link.d88").c_str()), 0);
    ASSERT_TRUE(writeFile(path("new.bin"), Bytes(10, 0xEE)));
    // -o names the link while the image is given by its own path, and both lead to the same file.
    const RunResult refused = run({"-o", path("link.d88"), path("store/image.d88"), "sectors", "0",
                                   "1", "2", path("new.bin")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, sjis("ファイル「" + path("link.d88") +
                                "」: 読み込み中のイメージファイルそのものなので書き出しません\n"
                                "イメージを書き換えるときは --in-place を指定してください\n"));
    const RunResult result =
        run({"--in-place", path("link.d88"), "sectors", "0", "1", "2", path("new.bin")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    Bytes expected = image;
    // Track index 1 R 2 lies at 0x2B0 + (16 + 1) * 272 + 16, and only those 10 bytes change.
    std::fill_n(expected.begin() + 0x2B0 + 17 * 272 + 16, 10, 0xEE);
    struct stat st {};
    // link.d88 is still a symlink after --in-place: the file it leads to was replaced, not the
    // link.
    ASSERT_EQ(lstat(path("link.d88").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(path("link.d88")), expected);
    // The listing of the directory shows no link, only the files.
    const Files afterwards{
        {"store/", {}}, {"store/image.d88", expected}, {"new.bin", Bytes(10, 0xEE)}};
    EXPECT_EQ(files(), afterwards);
}

TEST_F(PutProgram, AnImageThatIsNoFileIsRefused) {
    ASSERT_TRUE(writeFile(path("new.bin"), Bytes(10, 1)));
    ASSERT_EQ(mkdir(path("dir.d88").c_str(), 0755), 0);
    // A missing path and a directory each get their own message, with %s replaced by the path.
    for (const auto& [image, message] :
         {std::pair<std::string, std::string>{"missing.d88",
                                              "ファイル「%s」: イメージを開けません\n"},
          {"dir.d88", "ファイル「%s」: イメージは通常のファイルでなければなりません\n"}}) {
        const RunResult result =
            run({"--in-place", path(image), "sectors", "0", "0", "1", path("new.bin")});
        EXPECT_EQ(result.status, 1);
        std::string expected = sjis(message);
        expected.replace(expected.find("%s"), 2, path(image));
        EXPECT_EQ(result.err, expected);
    }
    // files() shows the directory as dir.d88/ with no entries inside.
    const Files afterwards{{"dir.d88/", {}}, {"new.bin", Bytes(10, 1)}};
    EXPECT_EQ(files(), afterwards);
}

TEST_F(PutProgram, AFileThatNeverEndsIsReadNoFurtherThanTheImage) {
    const Bytes image = plainDisk();
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    // /dev/zero never reaches the end of the file.
    const RunResult result =
        run({"--in-place", path("image.d88"), "sectors", "0", "0", "1", "/dev/zero"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // The message quotes the image size, the bound on how much is read from FILE.
    EXPECT_EQ(result.err, sjis("ファイル「/dev/zero」: イメージ (" + std::to_string(image.size()) +
                               " バイト) より長く続くため書き込めません\n"));
    EXPECT_EQ(files(), (Files{{"image.d88", image}}));
}

using d88test::kAddressSanitizer;

// FILE for which no memory can be had is told as such, with status 1, and
// nothing is written: the program does not end by an exception. The image
// and FILE are sparse files, larger than the memory that the program may
// take.
TEST_F(PutProgram, AFileThereIsNoMemoryForIsToldAndNothingIsWritten) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the sanitizer reserves more address space than the cap allows";
    }
    // 40 MiB and 30 MiB. truncate makes both files sparse, so they take little space on disk.
    constexpr long kImageBytes = 40L << 20;
    constexpr long kFileBytes = 30L << 20;
    Bytes image = plainDisk();
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    ASSERT_EQ(truncate(path("image.d88").c_str(), kImageBytes), 0);
    // The expected image is the bytes written, then zeros up to 40 MiB, as truncate leaves them.
    image.resize(kImageBytes, 0);
    ASSERT_TRUE(writeFile(path("big"), {}));
    ASSERT_EQ(truncate(path("big").c_str(), kFileBytes), 0);
    RunOptions options;
    // 24 MiB of address space is less than FILE alone.
    options.addressSpaceLimit = 24L << 20;
    const RunResult result =
        run({"-o", "out", "image.d88", "sectors", "0", "0", "1", "big"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, sjis("ファイル「big」: メモリが足りません\n"));
    // No out file appears.
    EXPECT_EQ(files(), (Files{{"image.d88", image}, {"big", Bytes(kFileBytes, 0)}}));
}

// ---- Targets that cannot take a checked result ----

const std::string kMustBeFile = sjis(
    "d88put は結果を読み返して確かめてから置き換えるので、出力には通常のファイルを指定してください"
    "\n");

struct TargetCase {
    const char* what;
    // Makes what stands at the output path before the run.
    std::function<void(const ScratchDir&)> prepare;  // what stands there before the run
    // Either -o with a path or --in-place.
    std::vector<std::string> output;                 // the words that choose the target
    std::string err;
};

std::vector<TargetCase> targetCases() {
    // For targets that need nothing beyond the image and FILE.
    const auto nothing = [](const ScratchDir&) {};
    return {
        // The runner redirects standard output into a file: renaming a result
        // over it would replace that file, lines before included.
        {"standard output",
         nothing,
         {"-o", "/dev/stdout"},
         sjis("ファイル「/dev/stdout」: すでに開いている出力 (標準出力など) には書き出しません\n") +
             kMustBeFile},
        {"a device",
         nothing,
         {"-o", "/dev/null"},
         sjis("ファイル「/dev/null」: 通常のファイルではないため置き換えません\n") + kMustBeFile},
        {"a named pipe, never opened",
         [](const ScratchDir& dir) { ASSERT_EQ(mkfifo(dir.file("out.d88").c_str(), 0644), 0); },
         {"-o", "out.d88"},
         sjis("ファイル「out.d88」: 通常のファイルではないため置き換えません\n") + kMustBeFile},
        {"a directory",
         [](const ScratchDir& dir) { ASSERT_EQ(mkdir(dir.file("out.d88").c_str(), 0755), 0); },
         {"-o", "out.d88"},
         sjis("ファイル「out.d88」: 通常のファイルではないため置き換えません\n") + kMustBeFile},
        {"a file the user may not write",
         [](const ScratchDir& dir) {
             ASSERT_TRUE(writeFile(dir.file("out.d88"), text("old")));
             // A regular file that stays read-only for the run.
             ASSERT_EQ(chmod(dir.file("out.d88").c_str(), 0444), 0);
         },
         {"-o", "out.d88"},
         sjis("ファイル「out.d88」: 書き込みを許可されていないため置き換えません\n")},
        {"an image the user may not write, in place",
         [](const ScratchDir& dir) { ASSERT_EQ(chmod(dir.file("image.d88").c_str(), 0444), 0); },
         {"--in-place"},
         sjis("ファイル「image.d88」: 書き込みを許可されていないため置き換えません\n")},
        {"a directory the user may not write",
         [](const ScratchDir& dir) { ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0555), 0); },
         {"-o", "locked/out.d88"},
         sjis("ファイル「locked/out.d88」: "
              "同じディレクトリに一時ファイルを作れないため書き出せません"
              "\n")},
    };
}

class PutTarget : public PutProgram, public ::testing::WithParamInterface<TargetCase> {};

// Refused before anything is written: nothing in the directory changes, and
// standard output gets nothing.
TEST_P(PutTarget, IsRefusedAndNothingChanges) {
    const TargetCase& c = GetParam();
    ASSERT_TRUE(writeFile(path("image.d88"), plainDisk()));
    ASSERT_TRUE(writeFile(path("new.bin"), Bytes(10, 0xEE)));
    c.prepare(work());
    // Taken after prepare, so the comparison covers only what the run itself would change.
    const std::map<std::string, std::string> before = entries();
    std::vector<std::string> words = c.output;
    // The same write each time: sector R 2 of track 1 of disk 0 from new.bin.
    for (const char* w : {"image.d88", "sectors", "0", "1", "2", "new.bin"}) {
        words.push_back(w);
    }
    // The superuser runs without the capabilities that would let it write
    // regardless of the permission bits.
    RunOptions options;
    // Without this, a superuser could write regardless of the permission bits, and the permission
    // cases would not be refused.
    options.obeyPermissions = true;
    const RunResult result = run(words, options);
    // This status comes from the runner, not from d88put, so the case is skipped rather than
    // judged.
    if (result.status == kCannotDropCapabilities) {
        GTEST_SKIP() << "the capabilities of the superuser could not be dropped";
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // The exact message, including the second line for targets that are not regular files.
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(entries(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, PutTarget, ::testing::ValuesIn(targetCases()), CaseNumber());

// Stopped at the sync before the rename, an in-place run has its whole
// result in a temporary file beside the image; a stopping signal then
// removes it and leaves the image as it was.
TEST_F(PutProgram, AnInPlaceRunStoppedBeforeTheRenameLeavesTheImageAsItWas) {
    const Bytes image = plainDisk();
    const Bytes file(10, 0xEE);
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    ASSERT_TRUE(writeFile(path("new.bin"), file));
    Bytes result = image;
    // What the in-place write would produce: 10 bytes at track 1 R 2.
    std::fill_n(result.begin() + 0x2B0 + 17 * 272 + 16, file.size(), 0xEE);
    // The form in which whileStopped records a regular file together with its bytes.
    const auto entry = [](const Bytes& bytes) {
        return "file:" + std::string(bytes.begin(), bytes.end());
    };
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        RunOptions options;
        // The preloaded library stops the program at the sync. The sanitizer's check of link order
        // is turned off because the preloaded library comes first.
        options.environment = {std::string("LD_PRELOAD=") + STOPATSYNC_LIB,
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        std::map<std::string, std::string> whileStopped;
        // The callback records the directory into whileStopped while the program is stopped, then
        // sends the signal.
        options.whenStopped = signalWhenStopped(work(), signal, &whileStopped);
        const RunResult r =
            run({"--in-place", "image.d88", "sectors", "0", "1", "2", "new.bin"}, options);
        EXPECT_EQ(r.status, 1000 + signal);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        // The temporary lies beside the image and is named with the run's pid.
        const std::string temporary = ".d88put-" + std::to_string(r.pid) + "-0.tmp";
        // While the program is stopped, the temporary already holds the whole result and the image
        // is untouched.
        EXPECT_EQ(whileStopped, (std::map<std::string, std::string>{{"image.d88", entry(image)},
                                                                    {"new.bin", entry(file)},
                                                                    {temporary, entry(result)}}));
        // After the signal the temporary is gone and the image is as it was.
        EXPECT_EQ(files(), (Files{{"image.d88", image}, {"new.bin", file}}));
    }
}

TEST_F(PutProgram, HelpAndVersionGoToStandardOutput) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(
        help.out,
        sjis("使い方: d88put [オプション]... IMAGE sectors DISK TRACK SECTOR FILE\n"
             "        d88put [オプション]... IMAGE dir MODE NAME FILE\n"
             "        d88put [オプション]... IMAGE title NAME FILE\n"
             "FILE の内容を D88 イメージ IMAGE のセクタに書き込み、ほかのバイトは変えません。\n"
             "  sectors  ディスク DISK のトラック TRACK セクタ SECTOR から (d88title "
             "の切り出しの逆)\n"
             "  dir      d88dir のディスクのファイル NAME に (MODE 0, 1, 2 "
             "はディレクトリの位置)\n"
             "  title    2HD か 2DD レイアウトのディスクのファイル NAME に\n"
             "  -o OUT         結果を OUT に書き出す\n"
             "      --in-place IMAGE を結果で置き換える\n"
             "      --disk N   dir と title で書き込むディスク (既定 0)\n"
             "  -n, --dry-run  書き込むセクタを表示するだけで、何も書き出さない\n"
             "      --help     この説明を表示する\n"
             "      --version  版を表示する\n"));
    EXPECT_EQ(help.err, "");
    const RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // D88TOOLS_VERSION comes from the build.
    EXPECT_EQ(version.out, "d88put (d88tools) " D88TOOLS_VERSION "\n");
    EXPECT_EQ(version.err, "");
    // Neither option leaves anything in the directory.
    EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace d88test
