// d88dir and d88dir-fixed as built programs, each run in a fresh directory:
// exit status, stdout bytes, stderr, and every file they create.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "dirdisk.h"
#include "programinscratch.h"
#include "runprogram.h"
#include "sjis.h"

namespace {

using d88test::Bytes;
using d88test::DirectoryDisk;
using d88test::RunResult;
using d88test::ScratchDir;
using d88test::sjis;

// Fixture whose helpers run a program in a fresh working directory, store images outside it and
// report what it contains afterwards.
class DirToolProgram : public d88test::ProgramInScratch {};

// Two disks; the second one's PROG runs over three tracks.
struct TwoDisks {
    // README at sector 20 and DATA at sectors 21 to 23.
    DirectoryDisk first;
    // PROG spans sectors 17 to 36, twenty sectors, the entry that crosses tracks.
    DirectoryDisk second;
    TwoDisks() {
        first.addEntry({"README", 20, 20, {}}).addEntry({"DATA", 21, 23, {}});
        second.addEntry({"PROG", 17, 36, {}});
    }
    // The image is the two disk images laid end to end, so the programs must walk past the first
    // disk to reach the second.
    Bytes build() const { return d88test::concat({first.build(), second.build()}); }
};

TEST_F(DirToolProgram, ListsAndExtractsEveryDisk) {
    const TwoDisks disks;
    // Mode 0 lists and extracts; the image sits outside the working directory so it does not show
    // up among the created files.
    const RunResult r = runProgram(D88DIR_BIN, {storeOutside(disks.build()), "0"});
    EXPECT_EQ(r.status, 0);
    // A 30 line comes before each disk's listing. SIZE is the byte count in hex: the 1-, 3- and
    // 20-sector entries give 0200, 0600 and 2800, 512 bytes a sector.
    EXPECT_EQ(r.out,
              "30\n"
              "README        TRACK:02 SECTOR:03 SIZE:0200\n"
              "DATA          TRACK:02 SECTOR:04 SIZE:0600\n"
              "30\n"
              "PROG          TRACK:01 SECTOR:09 SIZE:2800\n");
    EXPECT_EQ(r.err, "");
    // Each extracted file holds exactly its entry's sectors, read back from the same DirectoryDisk
    // that built the image.
    const std::map<std::string, Bytes> expected{{"README", disks.first.sectors(20, 1)},
                                                {"DATA", disks.first.sectors(21, 3)},
                                                {"PROG", disks.second.sectors(17, 20)}};
    EXPECT_EQ(files(), expected);
}

TEST_F(DirToolProgram, TheFixedVariantListsWithoutModeLines) {
    const TwoDisks disks;
    // The fixed variant takes only the image path; passing a mode would be a wrong argument count.
    const RunResult r = runProgram(D88DIR_FIXED_BIN, {storeOutside(disks.build())});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "README        TRACK:02 SECTOR:03 SIZE:0200\n"
              "DATA          TRACK:02 SECTOR:04 SIZE:0600\n"
              "PROG          TRACK:01 SECTOR:09 SIZE:2800\n");
    EXPECT_EQ(r.err, "");
    // Only the count is checked here, since the contents match those of the mode 0 run.
    EXPECT_EQ(files().size(), 3u);
}

struct UsageCase {
    const char* program;
    std::vector<std::string> args;
    std::string usage;
};

TEST_F(DirToolProgram, WrongArgumentCountsPrintTheUsageWithTheInvocationName) {
    // One argument short for d88dir, none or one too many for the fixed variant; the usage line
    // differs by whether a mode is expected.
    const std::vector<UsageCase> cases{
        {D88DIR_BIN, {}, "Usage: my-d88dir [d88file] [0~2]\n"},
        {D88DIR_BIN, {"disk.d88"}, "Usage: my-d88dir [d88file] [0~2]\n"},
        {D88DIR_FIXED_BIN, {}, "Usage: my-d88dir [d88file]\n"},
        {D88DIR_FIXED_BIN, {"disk.d88", "0"}, "Usage: my-d88dir [d88file]\n"}};
    for (const UsageCase& c : cases) {
        d88test::RunOptions options;
        // The usage text must echo argv[0], so the name is set apart from the binary's path.
        options.argv0 = "my-d88dir";
        const RunResult r = runProgram(c.program, c.args, options);
        EXPECT_EQ(r.status, 1) << c.program;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.usage);
    }
    // No usage error may leave a file behind.
    EXPECT_TRUE(files().empty());
}

TEST_F(DirToolProgram, AMissingImageIsReportedInShiftJis) {
    for (const char* program : {D88DIR_BIN, D88DIR_FIXED_BIN}) {
        // d88dir also gets a mode so the argument count is right and the failure comes from
        // opening the image.
        std::vector<std::string> args{outside().file("missing.d88")};
        if (std::string(program) == D88DIR_BIN) {
            args.push_back("0");
        }
        const RunResult r = runProgram(program, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // The message is checked byte for byte as it is written to stderr.
        EXPECT_EQ(r.err,
                  "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93"
                  "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\n");
    }
}

TEST_F(DirToolProgram, ABadModeEndsWithStatus255BeforeAnyDirectory) {
    const RunResult r = runProgram(D88DIR_BIN, {storeOutside(TwoDisks().build()), "3"});
    // The mode line is still printed before the run ends with 255, and nothing is listed or
    // extracted.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "33\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(files().empty());
}

TEST_F(DirToolProgram, NamesWithSlashesCreateNothingOutsideTheWorkingDirectory) {
    // sub exists beforehand, so a write through sub/a would succeed if it were attempted; the
    // empty sub/ in the expected map shows it was not.
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    DirectoryDisk disk;
    disk.addEntry({"sub/a", 20, 20, {}})
        .addEntry({"../b", 21, 21, {}})
        .addEntry({"/c", 22, 22, {}})
        .addEntry({"KEEP", 23, 23, {}});
    const RunResult r = runProgram(D88DIR_BIN, {storeOutside(disk.build()), "0"});
    // Refused names make the status 1, yet KEEP after them is still extracted.
    EXPECT_EQ(r.status, 1);
    const std::map<std::string, Bytes> expected{{"sub/", {}}, {"KEEP", disk.sectors(23, 1)}};
    EXPECT_EQ(files(), expected);
    // ../b would land in the working directory's parent, which files() does not see, so it is
    // checked directly.
    EXPECT_NE(access((work().path() + "/../b").c_str(), F_OK), 0);
    EXPECT_EQ(r.err, sjis("ディスク 0 ファイル「sub/a」: 名前に / が含まれるため書き出しません\n"
                          "ディスク 0 ファイル「../b」: 名前に / が含まれるため書き出しません\n"
                          "ディスク 0 ファイル「/c」: 名前に / が含まれるため書き出しません\n"));
}

TEST_F(DirToolProgram, AFileThatCannotBeWrittenInFullIsReportedAndTheRunGoesOn) {
    // A file-size limit of 1000 bytes: the 2048-byte BIG fails, SMALL fits.
    DirectoryDisk disk;
    disk.addEntry({"BIG", 20, 23, {}}).addEntry({"SMALL", 24, 24, {}});
    d88test::RunOptions options;
    options.fileSizeLimit = 1000;
    const RunResult r = runProgram(D88DIR_FIXED_BIN, {storeOutside(disk.build())}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "BIG           TRACK:02 SECTOR:03 SIZE:0800\n"
              "SMALL         TRACK:02 SECTOR:07 SIZE:0200\n");
    EXPECT_EQ(r.err, sjis("ディスク 0 ファイル「BIG」: 書き出せません\n"));
    EXPECT_EQ(files().at("SMALL"), disk.sectors(24, 1));
}

// ---- What may not be written ----

// Under three entries' names stand a link to a file elsewhere, a named pipe
// with no reader and a directory: none is followed, written or waited for.
TEST_F(DirToolProgram, LinksPipesAndDirectoriesUnderEntryNamesAreRefused) {
    // A second scratch directory holds the link's target, so any write through the link would show
    // up in its contents.
    const ScratchDir elsewhere;
    const std::string victim = elsewhere.file("victim");
    ASSERT_TRUE(d88test::writeFile(victim, {'k', 'e', 'e', 'p'}));
    ASSERT_EQ(symlink(victim.c_str(), path("LINK").c_str()), 0);
    // A FIFO with no reader would block an open for writing, so a program that tried to write it
    // would hang this test.
    ASSERT_EQ(mkfifo(path("PIPE").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(path("DIR").c_str(), 0755), 0);
    DirectoryDisk disk;
    disk.addEntry({"LINK", 20, 20, {}})
        .addEntry({"PIPE", 21, 21, {}})
        .addEntry({"DIR", 22, 22, {}})
        .addEntry({"KEEP", 23, 23, {}});
    // Both programs run over the same working directory; each must refuse the three entries and
    // write KEEP again.
    for (const char* program : {D88DIR_BIN, D88DIR_FIXED_BIN}) {
        SCOPED_TRACE(program);
        std::vector<std::string> args{storeOutside(disk.build())};
        if (std::string(program) == D88DIR_BIN) {
            args.push_back("0");
        }
        const RunResult r = runProgram(program, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(
            r.err,
            sjis("ディスク 0 ファイル「LINK」: "
                 "同じ名前のシンボリックリンクがあるため書き出しません\n"
                 "ディスク 0 ファイル「PIPE」: 同じ名前の名前付きパイプがあるため書き出しません\n"
                 "ディスク 0 ファイル「DIR」: 同じ名前のディレクトリがあるため書き出しません\n"));
        const Bytes kept = disk.sectors(23, 1);
        // entries() reports each name's kind, so the link, pipe and directory are shown unchanged
        // rather than replaced by regular files.
        EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                                 {"LINK", "link:" + victim},
                                 {"PIPE", "fifo"},
                                 {"DIR", "dir"},
                                 {"KEEP", "file:" + std::string(kept.begin(), kept.end())}}));
    }
    // The link's target keeps its four bytes.
    EXPECT_EQ(elsewhere.entries(), (std::map<std::string, std::string>{{"victim", "file:keep"}}));
}

// An entry named like the image, in the directory where the image is read:
// the image stays whole and the later disk is still read from it.
TEST_F(DirToolProgram, AnEntryNamedLikeTheImageLeavesTheImageWhole) {
    DirectoryDisk first;
    first.addEntry({"GAME.D88", 20, 20, {}}).addEntry({"A", 21, 21, {}});
    DirectoryDisk second;
    second.addEntry({"B", 30, 30, {}});
    const Bytes bytes = d88test::concat({first.build(), second.build()});
    // The image is stored in the working directory and named relatively, so the entry GAME.D88
    // resolves to the very file being read.
    ASSERT_TRUE(d88test::writeFile(path("GAME.D88"), bytes));
    const RunResult r = runProgram(D88DIR_BIN, {"GAME.D88", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "30\n"
              "GAME.D88      TRACK:02 SECTOR:03 SIZE:0200\n"
              "A             TRACK:02 SECTOR:04 SIZE:0200\n"
              "30\n"
              "B             TRACK:03 SECTOR:04 SIZE:0200\n");
    EXPECT_EQ(r.err, sjis("ディスク 0 ファイル「GAME.D88」: "
                          "読み込み中のイメージファイルそのものなので書き出しません\n"));
    // GAME.D88 still holds the whole two-disk image, and B from the second disk is extracted, so
    // reading went on after the refusal.
    const std::map<std::string, Bytes> expected{
        {"GAME.D88", bytes}, {"A", first.sectors(21, 1)}, {"B", second.sectors(30, 1)}};
    EXPECT_EQ(files(), expected);
}

// ---- What the image may be ----

// Runs a shell line with the program as $0 and the image as $1.
RunResult shell(const char* program, const std::string& line, const std::string& image,
                const std::string& dir) {
    // Runs in dir, so output files land where the caller then looks.
    return d88test::runProgram("/bin/sh", {"-c", line, program, image}, dir);
}

// Users pipe images out of archives: a pipe works as the file does.
TEST_F(DirToolProgram, AnImageFromAPipeIsReadAsTheFileIs) {
    const TwoDisks disks;
    const std::string path = storeOutside(disks.build());
    // The run from a regular file gives the expected stdout and files for both shell lines.
    const RunResult fromFile = runProgram(D88DIR_BIN, {path, "0"});
    const auto filesFromFile = files();
    // The first line feeds the image through a pipe; the second redirects stdin from the file;
    // both read it as /dev/stdin.
    for (const char* line : {"cat \"$1\" | \"$0\" /dev/stdin 0", "\"$0\" /dev/stdin 0 < \"$1\""}) {
        SCOPED_TRACE(line);
        // Each line gets its own fresh directory so files from one run cannot satisfy the next.
        const ScratchDir fresh;
        const RunResult r = shell(D88DIR_BIN, line, path, fresh.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, fromFile.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(fresh.contents(), filesFromFile);
    }
}

TEST_F(DirToolProgram, ADirectoryIsNoImage) {
    // A directory opens as no image: status 1, nothing printed, and the same message from both
    // programs.
    const RunResult r = runProgram(D88DIR_BIN, {outside().path(), "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, sjis("ファイルをオープンできません\n"));
    const RunResult fixed = runProgram(D88DIR_FIXED_BIN, {outside().path()});
    EXPECT_EQ(fixed.status, 1);
    EXPECT_EQ(fixed.err, sjis("ファイルをオープンできません\n"));
}

// ---- Standard output ----

TEST_F(DirToolProgram, AListingThatCannotBeWrittenFailsTheRun) {
    // Every write to /dev/full fails, so standard output cannot be written.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    const TwoDisks disks;
    const RunResult r = shell(D88DIR_BIN, "\"$0\" \"$1\" 0 > /dev/full",
                              storeOutside(disks.build()), work().path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, sjis("標準出力に書き込めません\n"));
    // A failed listing still leaves all three entries extracted and only changes the status and
    // stderr.
    EXPECT_EQ(files().size(), 3u) << "the files are written all the same";
}

// Standard output into a pipe is block-buffered; each warning still comes
// right after the line of its entry.
TEST_F(DirToolProgram, WarningsFollowTheirLinesThroughOnePipe) {
    DirectoryDisk disk;
    disk.addEntry({"FIRST", 20, 20, {}})
        .addEntry({"a/b", 21, 21, {}})
        .addEntry({"LAST", 22, 22, {}});
    const RunResult r =
        shell(D88DIR_BIN, "\"$0\" \"$1\" 0 2>&1 | cat", storeOutside(disk.build()), work().path());
    EXPECT_EQ(r.status, 0) << "the status of cat";
    // The warning sits between the a/b and LAST lines, so this order holds only if the listing so
    // far reaches the pipe before each warning is written.
    EXPECT_EQ(r.out,
              "30\n"
              "FIRST         TRACK:02 SECTOR:03 SIZE:0200\n"
              "a/b           TRACK:02 SECTOR:04 SIZE:0200\n" +
                  sjis("ディスク 0 ファイル「a/b」: 名前に / が含まれるため書き出しません\n") +
                  "LAST          TRACK:02 SECTOR:05 SIZE:0200\n");
}

}  // namespace
