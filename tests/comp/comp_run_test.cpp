// comp in-process, with encoders that fail: the check before writing stops a
// stream that does not decode to its input, and a failed allocation ends the
// run, both with status 2 and nothing written.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "comptool.h"
#include "runprogram.h"
#include "sjis.h"

namespace {

using d88test::Bytes;
using Files = std::map<std::string, Bytes>;

// Compresses correctly, then flips the low bit of the last byte so the stream no longer decodes to
// its input; runComp's check before writing has to catch it.
bool flipsAByte(const uint8_t* input, int32_t size, comp::ByteBuffer& file) {
    if (!comp::compressFile(input, size, file)) {
        return false;
    }
    // The file is not empty here, since the six-byte input gives at least the two-byte length
    // header.
    file.bytes[file.size - 1] ^= 0x01;
    return true;
}

// Fails without making a file, which runComp reports as a lack of memory.
bool findsNoMemory(const uint8_t*, int32_t, comp::ByteBuffer&) {
    return false;
}

// Rewinds first because runComp leaves the position at the end of what it wrote; fgetc keeps every
// byte, so Shift-JIS text compares exactly.
std::string readAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

TEST(RunComp, AStreamThatDoesNotDecodeToItsInputIsNeverWritten) {
    struct Case {
        comp::FileEncoder encoder;
        std::string message;  // after the place that names the input
    };
    const Case cases[] = {
        {flipsAByte, d88test::sjis("」: 内部エラー: 圧縮した結果を復号しても入力に戻りません。"
                                   "何も書き出していません\n")},
        {findsNoMemory, d88test::sjis("」: メモリが足りません\n")},
    };
    for (const Case& c : cases) {
        d88test::ScratchDir dir;
        const Bytes input{'a', 'b', 'c', 'a', 'b', 'c'};
        ASSERT_TRUE(d88test::writeFile(dir.file("in"), input));
        const std::string in = dir.file("in");
        const std::string out = dir.file("out");
        // With argc 2 the output argument is dropped and comp would replace the input in place;
        // either way the directory must still hold only the untouched input.
        for (const bool inPlace : {false, true}) {
            // One temporary file serves as both standard output and standard error, so the
            // expected text is everything comp printed.
            std::FILE* const console = std::tmpfile();
            ASSERT_NE(console, nullptr);
            const char* const argv[] = {"comp", in.c_str(), out.c_str(), nullptr};
            EXPECT_EQ(comp::runComp(inPlace ? 2 : 3, argv, console, console, c.encoder), 2);
            EXPECT_EQ(readAll(console), d88test::sjis("ファイル「") + in + c.message);
            std::fclose(console);
            EXPECT_EQ(dir.contents(), (Files{{"in", input}}));
        }
    }
}

// The run takes the encoding that main() would find in the locale.
TEST(RunComp, WritesTheEncodingItIsGiven) {
    struct Case {
        d88tools::UserLocale locale;
        std::string err;
    };
    const std::string problem =
        "オプション --check には値が必要です\n"
        "使い方: comp [オプション]... 入力 [出力]\n"
        "       comp --check 圧縮ファイル 入力\n"
        "詳しくは comp --help を見てください\n";
    // A default-constructed UserLocale gets Shift-JIS, like the ShiftJis case.
    const Case cases[] = {
        {{d88tools::Encoding::Utf8, "UTF-8"}, problem},
        {{d88tools::Encoding::ShiftJis, "ANSI_X3.4-1968"}, d88test::sjis(problem)},
        {{}, d88test::sjis(problem)},
    };
    for (const Case& c : cases) {
        std::FILE* const out = std::tmpfile();
        std::FILE* const err = std::tmpfile();
        ASSERT_NE(out, nullptr);
        ASSERT_NE(err, nullptr);
        const char* const argv[] = {"comp", "--check", nullptr};
        // --check without its value is a command-line error: status 1, with nothing on standard
        // output.
        EXPECT_EQ(comp::runComp(2, argv, out, err, comp::compressFile, c.locale), 1);
        EXPECT_EQ(readAll(out), "");
        EXPECT_EQ(readAll(err), c.err);
        std::fclose(out);
        std::fclose(err);
    }
}

}  // namespace
