// Every kind of input that comp (INPUT and --check's file), decomp and
// d88put (FILE) read whole, run through the built programs: regular files,
// a named pipe with a writer, a never-ending device, a directory. A pipe
// that goes on beyond a program's bound is refused as a file that large
// is; decomp and comp --check, whose files name their own length, take no
// pipe at all. Each refusal creates nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "casename.h"
#include "d88builder.h"
#include "runprogram.h"
#include "sjis.h"

namespace d88test {
namespace {

using Files = std::map<std::string, Bytes>;

// What the named pipe "fifo" gets from its writer: nothing (no pipe), or
// this many 'x' bytes.
constexpr long kNoPipe = -1;

struct InputCase {
    const char* program;
    std::vector<std::string> args;
    long piped;
    int status;
    std::string err;  // UTF-8, as the test writes it; compared as Shift-JIS
    // The files that the run leaves besides the ones the test put there.
    Files created;
};

// Four tracks of 16 sectors of 256 bytes.
Bytes image() {
    DiskBuilder disk;
    for (int track = 0; track < 4; ++track) {
        disk.addStandardTrack(track, 1, 16, 1);
    }
    return disk.build();
}

std::string imageSize() {
    return std::to_string(image().size());
}

const char* binary(const std::string& program) {
    if (program == "comp") {
        return COMP_BIN;
    }
    if (program == "decomp") {
        return DECOMP_BIN;
    }
    return D88PUT_BIN;
}

class WholeInputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(WholeInputs, AreReadOrRefusedAsEachProgramAlwaysDid) {
    const InputCase& c = GetParam();
    ScratchDir dir;
    const Files given{{"image.d88", image()}, {"small", Bytes(100, 'x')}};
    for (const auto& [name, bytes] : given) {
        ASSERT_TRUE(writeFile(dir.file(name), bytes));
    }
    ASSERT_EQ(mkdir(dir.file("dir").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    pid_t writer = -1;
    if (c.piped != kNoPipe) {
        writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Ends by SIGPIPE where the reader stops early, and in any case
            // before long, so that a program that never opens the pipe
            // cannot leave the test waiting for its writer.
            alarm(60);
            const Bytes bytes(static_cast<size_t>(c.piped), 'x');
            const int fd = open(dir.file("fifo").c_str(), O_WRONLY);
            const bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) ==
                                                static_cast<ssize_t>(bytes.size());
            _exit(written ? 0 : 1);
        }
    }
    const RunResult run = runProgram(binary(c.program), c.args, dir.path());
    if (writer > 0) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
    }
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, sjis(c.err));
    Files expected = given;
    expected["dir/"] = {};
    expected["fifo"] = {};
    for (const auto& [name, bytes] : c.created) {
        expected[name] = bytes;
    }
    EXPECT_EQ(dir.contents(), expected);
}

const std::string kTooLong = "65535 バイトを超えるため圧縮できません\n";
const std::string kCannotRead = "読み込めません\n";

INSTANTIATE_TEST_SUITE_P(
    Programs, WholeInputs,
    ::testing::Values(
        // comp: a pipe at the bound is read; one byte beyond it, refused.
        InputCase{"comp", {"fifo", "out"}, 65536, 1, "ファイル「fifo」: " + kTooLong, {}},
        InputCase{
            "comp", {"/dev/zero", "out"}, kNoPipe, 1, "ファイル「/dev/zero」: " + kTooLong, {}},
        InputCase{"comp", {"dir", "out"}, kNoPipe, 1, "ファイル「dir」: " + kCannotRead, {}},
        InputCase{
            "comp", {"missing", "out"}, kNoPipe, 1, "ファイル「missing」: " + kCannotRead, {}},
        InputCase{"comp", {"fifo", "out"}, 0, 0, "", {{"out", Bytes{0, 0}}}},
        // comp --check: its compressed file is read as decomp reads it.
        InputCase{
            "comp", {"--check", "fifo", "small"}, 0, 1, "ファイル「fifo」: " + kCannotRead, {}},
        InputCase{
            "comp", {"--check", "dir", "small"}, kNoPipe, 1, "ファイル「dir」: " + kCannotRead, {}},
        // decomp: a pipe, a directory, a missing file fail and write nothing;
        // a device that seeks to 0 is an empty file, which decodes to nothing.
        InputCase{"decomp", {"fifo", "out"}, 100, 1, "", {}},
        InputCase{"decomp", {"dir", "out"}, kNoPipe, 1, "", {}},
        InputCase{"decomp", {"missing", "out"}, kNoPipe, 1, "", {}},
        InputCase{"decomp", {"/dev/zero", "out"}, kNoPipe, 0, "", {}},
        // d88put: FILE may be a pipe, no longer than the image.
        InputCase{"d88put",
                  {"-o", "out", "image.d88", "sectors", "0", "0", "1", "fifo"},
                  static_cast<long>(image().size()) + 1,
                  1,
                  "ファイル「fifo」: イメージ (" + imageSize() +
                      " バイト) より長く続くため書き込めません\n",
                  {}},
        InputCase{"d88put",
                  {"-o", "out", "image.d88", "sectors", "0", "0", "1", "/dev/zero"},
                  kNoPipe,
                  1,
                  "ファイル「/dev/zero」: イメージ (" + imageSize() +
                      " バイト) より長く続くため書き込めません\n",
                  {}},
        InputCase{"d88put",
                  {"-o", "out", "image.d88", "sectors", "0", "0", "1", "dir"},
                  kNoPipe,
                  1,
                  "ファイル「dir」: " + kCannotRead,
                  {}},
        // The image itself must be a regular file, to be copied.
        InputCase{"d88put",
                  {"-o", "out", "fifo", "sectors", "0", "0", "1", "small"},
                  100,
                  1,
                  "ファイル「fifo」: イメージは通常のファイルでなければなりません\n",
                  {}}),
    CaseNumber());

}  // namespace
}  // namespace d88test
