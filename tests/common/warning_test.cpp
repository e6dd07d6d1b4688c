// The warnings: the place as each tool writes its numbers, the wording of
// every output failure, written out here in Japanese (not taken from the
// table), standard output flushed before each, and a failed standard output
// told at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "capturedstream.h"
#include "casename.h"
#include "sjis.h"
#include "warning.h"

namespace {

using d88test::sjis;
using d88tools::Console;
using d88tools::Numbers;
using d88tools::OutputStatus;
using d88tools::Place;

// What the code under test wrote to a stream.
using Captured = d88test::CapturedStream;

TEST(Warning, ThePlaceNamesItsPartsInOrderWithTheToolsNumbers) {
    // All five parts are set. They appear in the order disk, directory, file, track, sector,
    // whatever the order here.
    const Place everything{.disk = 1, .directory = 0, .file = "F", .track = 11, .sector = 2};
    struct Case {
        Place place;
        Numbers numbers;
        std::string prefix;
    };
    // Hexadecimal changes only track and sector: lowercase and at least two digits, so 11 becomes
    // 0b. Disk 12 stays "12". An empty file name still gets its brackets, and an empty place gives
    // no prefix at all.
    const Case cases[] = {
        {everything, Numbers::Decimal,
         "ディスク 1 ディレクトリ 0 ファイル「F」 トラック 11 セクタ 2: "},
        {everything, Numbers::Hexadecimal,
         "ディスク 1 ディレクトリ 0 ファイル「F」 トラック 0b セクタ 02: "},
        {{.disk = 12}, Numbers::Hexadecimal, "ディスク 12: "},
        {{.file = ""}, Numbers::Decimal, "ファイル「」: "},
        {{.track = 160, .sector = 1}, Numbers::Decimal, "トラック 160 セクタ 1: "},
        {{.track = 160, .sector = 300}, Numbers::Hexadecimal, "トラック a0 セクタ 12c: "},
        {{}, Numbers::Decimal, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        Captured out;
        Captured err;
        // The console is given no encoding, and the expected prefix is in Shift-JIS. After the
        // prefix, warn formats its arguments printf-style.
        d88tools::warn({out.get(), err.get(), c.numbers}, c.place, "%d\n", 7);
        EXPECT_EQ(err.text(), sjis(c.prefix) + "7\n");
        EXPECT_EQ(out.text(), "");
    }
}

struct StatusCase {
    OutputStatus status;
    std::string message;  // after the place; "" for none
};

class OutputWarning : public ::testing::TestWithParam<StatusCase> {};

TEST_P(OutputWarning, EveryOutcomeHasItsWords) {
    Captured out;
    Captured err;
    // The place is disk 0, file "A". Every status except Done writes the prefix and then its own
    // message; Done writes nothing.
    d88tools::warnOutput({out.get(), err.get()}, {.disk = 0, .file = "A"}, GetParam().status);
    const std::string& message = GetParam().message;
    EXPECT_EQ(err.text(), message.empty() ? "" : sjis("ディスク 0 ファイル「A」: " + message));
}

INSTANTIATE_TEST_SUITE_P(
    Warning, OutputWarning,
    ::testing::Values(
        StatusCase{OutputStatus::Done, ""},
        StatusCase{OutputStatus::NameHasSlash, "名前に / が含まれるため書き出しません\n"},
        StatusCase{OutputStatus::SymbolicLink,
                   "同じ名前のシンボリックリンクがあるため書き出しません\n"},
        StatusCase{OutputStatus::NamedPipe, "同じ名前の名前付きパイプがあるため書き出しません\n"},
        StatusCase{OutputStatus::Device, "同じ名前のデバイスファイルがあるため書き出しません\n"},
        StatusCase{OutputStatus::Socket, "同じ名前のソケットがあるため書き出しません\n"},
        StatusCase{OutputStatus::Directory, "同じ名前のディレクトリがあるため書き出しません\n"},
        StatusCase{OutputStatus::SameFileAsImage,
                   "読み込み中のイメージファイルそのものなので書き出しません\n"},
        StatusCase{OutputStatus::NotWritable, "書き込みを許可されていないため置き換えません\n"},
        StatusCase{OutputStatus::NotRegularFile, "通常のファイルではないため置き換えません\n"},
        StatusCase{OutputStatus::NoTemporaryFile,
                   "同じディレクトリに一時ファイルを作れないため書き出せません\n"},
        StatusCase{OutputStatus::CannotOpen, "書き出せません\n"},
        StatusCase{OutputStatus::WriteFailed, "書き出せません\n"}),
    d88test::CaseNumber());

// Both streams on one file, as with 2>&1: the line written before the
// warning comes out before it, though standard output is buffered.
TEST(Warning, StandardOutputIsFlushedFirst) {
    Captured shared;
    // Two separate FILE streams on duplicates of one descriptor, like standard output and standard
    // error under 2>&1.
    std::FILE* out = fdopen(::dup(fileno(shared.get())), "w");
    std::FILE* err = fdopen(::dup(fileno(shared.get())), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    std::setvbuf(out, nullptr, _IOFBF, 4096);
    std::fputs("line 1\n", out);
    d88tools::warn({out, err}, {.disk = 0}, "%s", "warning\n");
    std::fputs("line 2\n", out);
    // Flushes standard output and returns true when that works.
    EXPECT_TRUE(d88tools::finishStandardOutput({out, err}));
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(shared.text(), "line 1\n" + sjis("ディスク 0: ") + "warning\nline 2\n");
}

TEST(Warning, AStandardOutputThatCannotBeWrittenIsToldAtTheEnd) {
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    // /dev/full opens without error; only the flush of the buffered line fails.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    Captured err;
    std::fputs("a listing line\n", full);
    // The failed flush gives false and one message on standard error.
    EXPECT_FALSE(d88tools::finishStandardOutput({full, err.get()}));
    EXPECT_EQ(err.text(), sjis("標準出力に書き込めません\n"));
    std::fclose(full);
}

}  // namespace
