// comp under a UTF-8 locale and under the C locale, the built program run in
// a fresh directory: --help, a command line that does not fit and a message
// about a file, in UTF-8 under UTF-8 and in Shift-JIS as before otherwise.
// The texts are written out here in UTF-8.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "casename.h"
#include "runprogram.h"
#include "sjis.h"

namespace {

using d88test::Bytes;
using d88test::RunResult;
using d88test::sjis;

// Each locale string is the whole environment entry given to comp; inLocale compares a parameter
// with kUtf8Locale exactly, so any other value, kCLocale included, expects Shift-JIS.
const std::string kUtf8Locale = "LC_ALL=C.UTF-8";
const std::string kCLocale = "LC_ALL=C";

// Builds an expectation from UTF-8 text: unchanged for the UTF-8 locale, passed through sjis for
// every other parameter.
std::string inLocale(const std::string& locale, const std::string& utf8) {
    return locale == kUtf8Locale ? utf8 : sjis(utf8);
}

// The two usage lines open the --help text and follow the problem line of every command-line
// error.
const std::string kUsage =
    "使い方: comp [オプション]... 入力 [出力]\n"
    "       comp --check 圧縮ファイル 入力\n";

class CompLocale : public ::testing::TestWithParam<std::string> {
  protected:
    RunResult run(const std::vector<std::string>& args) {
        d88test::RunOptions options;
        // The parameter is the one entry set in options.environment, so the two instances of each
        // test differ only in their locale.
        options.environment = {GetParam()};
        return d88test::runProgram(COMP_BIN, args, dir_.path(), options);
    }

    // gtest builds a new fixture for each test and parameter, so each run starts in an empty
    // directory; the tests check it is still empty afterwards to show comp wrote nothing.
    d88test::ScratchDir dir_;
};

TEST_P(CompLocale, HelpIsWrittenInTheLocalesEncoding) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(
        help.out,
        inLocale(
            GetParam(),
            kUsage +
                "入力 (65535 バイトまで) を、decomp "
                "が読む圧縮形式で最も小さくなるように圧縮します。\n"
                "出力を省くと入力を置き換えます。書き出す前に復号して、入力に戻ることを確かめます。"
                "\n"
                "\n"
                "  -v                  大きさと圧縮率を標準エラー出力に表示します\n"
                "  --max-size N        結果が N バイトを超えるときは何も書き出さず、終了状態 1 "
                "で終わります\n"
                "  --check 圧縮ファイル  圧縮ファイルを復号して入力と一致するか調べます "
                "(何も書き出しません)\n"
                "  --help              この説明を表示します\n"
                "  --version           版を表示します\n"
                "  --                  オプションの終わり\n"
                "\n"
                "終了状態: 0 成功、1 受け付けない入力・一致しない・書き出せない、2 内部エラー\n"));
    EXPECT_TRUE(dir_.contents().empty());
}

TEST_P(CompLocale, ACommandLineThatDoesNotFitIsToldInTheLocalesEncoding) {
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // The cases are an unknown option, --check without its value, a size that is not a plain
    // integer, and no input at all; each error is the problem line, then the usage, then the
    // pointer to --help.
    const Case cases[] = {
        {{"--bogus", "a.txt"}, "知らないオプションです: --bogus\n"},
        {{"--check"}, "オプション --check には値が必要です\n"},
        {{"--max-size=1k", "a.txt"}, "--max-size には 0 以上の整数を指定してください: 1k\n"},
        {{}, "入力ファイルが指定されていません\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, inLocale(GetParam(),
                                  c.problem + kUsage + "詳しくは comp --help を見てください\n"));
    }
    EXPECT_TRUE(dir_.contents().empty());
}

TEST_P(CompLocale, AFileThatCannotBeReadIsToldInTheLocalesEncoding) {
    // missing.txt does not exist in the fresh directory, and out.lz must not be created either.
    const RunResult r = run({"missing.txt", "out.lz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, inLocale(GetParam(), "ファイル「missing.txt」: 読み込めません\n"));
    EXPECT_TRUE(dir_.contents().empty());
}

// case0 is the UTF-8 locale, case1 the C locale.
INSTANTIATE_TEST_SUITE_P(Utf8AndC, CompLocale, ::testing::Values(kUtf8Locale, kCLocale),
                         d88test::CaseNumber());

}  // namespace
