// d88put under a UTF-8 locale and under the C locale, the built program run
// in a fresh directory: its help, its messages and the names of a disk shown
// in UTF-8 (or as their bytes where they do not convert) under UTF-8, and in
// Shift-JIS as before otherwise; a NAME typed in UTF-8 matching the entry of
// that name in Shift-JIS. The texts are written out here in UTF-8.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "capturedstream.h"
#include "dirdisk.h"
#include "putcommand.h"
#include "runprogram.h"
#include "sjis.h"

namespace d88test {
namespace {

using Files = std::map<std::string, Bytes>;

const std::string kUtf8Locale = "LC_ALL=C.UTF-8";
const std::string kCLocale = "LC_ALL=C";

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The text as a program writes it under the locale: as it is under UTF-8,
// its Shift-JIS bytes otherwise.
std::string inLocale(const std::string& locale, const std::string& utf8) {
    return locale == kUtf8Locale ? utf8 : sjis(utf8);
}

// A directory tools' disk (mode 0) whose entry `name` (raw bytes) spans
// logical sectors 25 to 29, 2560 bytes, the first of them holding `data`,
// and entry OTHER at sector 20.
Bytes diskWithEntry(const std::string& name, const Bytes& data = {}) {
    DirectoryDisk d;
    d.addEntry({"OTHER", 20, 20, {}}).addEntry({name, 25, 29, data});
    return d.build();
}

constexpr size_t kSpan = 5 * 512;

class PutLocale : public ::testing::Test {
  protected:
    RunResult run(const std::string& locale, const std::vector<std::string>& words) {
        RunOptions options;
        options.environment = {locale};
        return runProgram(D88PUT_BIN, words, dir_.path(), options);
    }
    std::string path(const std::string& name) const { return dir_.file(name); }

    ScratchDir dir_;
};

TEST_F(PutLocale, HelpIsWrittenInTheLocalesEncoding) {
    const std::string help =
        "使い方: d88put [オプション]... IMAGE sectors DISK TRACK SECTOR FILE\n"
        "        d88put [オプション]... IMAGE dir MODE NAME FILE\n"
        "        d88put [オプション]... IMAGE title NAME FILE\n"
        "FILE の内容を D88 イメージ IMAGE のセクタに書き込み、ほかのバイトは変えません。\n"
        "  sectors  ディスク DISK のトラック TRACK セクタ SECTOR から (d88title の切り出しの逆)\n"
        "  dir      d88dir のディスクのファイル NAME に (MODE 0, 1, 2 はディレクトリの位置)\n"
        "  title    2HD か 2DD レイアウトのディスクのファイル NAME に\n"
        "  -o OUT         結果を OUT に書き出す\n"
        "      --in-place IMAGE を結果で置き換える\n"
        "      --disk N   dir と title で書き込むディスク (既定 0)\n"
        "  -n, --dry-run  書き込むセクタを表示するだけで、何も書き出さない\n"
        "      --help     この説明を表示する\n"
        "      --version  版を表示する\n";
    for (const std::string& locale : {kUtf8Locale, kCLocale}) {
        SCOPED_TRACE(locale);
        const RunResult result = run(locale, {"--help"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, inLocale(locale, help));
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(dir_.contents().empty());
    }
}

TEST_F(PutLocale, ACommandLineThatDoesNotFitIsToldInTheLocalesEncoding) {
    struct Case {
        std::vector<std::string> words;
        std::string err;
    };
    const Case cases[] = {
        {{"--force", "image.d88"}, "知らないオプションです: --force\n"},
        {{"--disk"}, "オプション --disk には値が必要です\n"},
        {{"--in-place", "image.d88", "dir", "7", "A", "f"},
         "モード 7 は 0, 1, 2 のどれかでなければなりません\n"},
    };
    for (const std::string& locale : {kUtf8Locale, kCLocale}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(locale + " " + c.err);
            const RunResult result = run(locale, c.words);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err,
                      inLocale(locale, c.err + "詳しくは d88put --help を見てください\n"));
            EXPECT_TRUE(dir_.contents().empty());
        }
    }
}

TEST_F(PutLocale, ANameTypedInUtf8WritesTheEntryOfThatNameInShiftJis) {
    const Bytes contents = bytesOf("new memo");
    const Bytes image = diskWithEntry(sjis("メモ"));
    Bytes written = contents;
    written.resize(kSpan, 0);
    const Bytes expected = diskWithEntry(sjis("メモ"), written);
    ASSERT_TRUE(writeFile(path("image.d88"), image));
    ASSERT_TRUE(writeFile(path("new.bin"), contents));
    const RunResult result = run(kUtf8Locale, {"-o", path("out.d88"), path("image.d88"), "dir", "0",
                                               "メモ", path("new.bin")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dir_.contents(),
              (Files{{"image.d88", image}, {"new.bin", contents}, {"out.d88", expected}}));
}

// Each case refuses and writes nothing; the name in the message is the
// disk's, shown in UTF-8 where it converts, else as its bytes.
TEST_F(PutLocale, TheNameOfAnEntryIsShownInTheLocalesEncoding) {
    const Bytes tooLarge(kSpan + 1, 0x41);
    struct Case {
        const char* what;
        std::string locale;
        std::string entry;  // raw bytes on the disk
        std::string typed;  // raw bytes on the command line
        std::string err;    // exact bytes, @FILE for FILE's path
    };
    const std::string doesNotFit =
        " (2561 バイト) はこのファイルのセクタ (2560 バイト) に収まりません\n";
    const Case cases[] = {
        {"a Japanese name typed in UTF-8", kUtf8Locale, sjis("メモ"), "メモ",
         "ディスク 0 ファイル「メモ」: @FILE" + doesNotFit},
        {"a Japanese name typed in Shift-JIS", kCLocale, sjis("メモ"), sjis("メモ"),
         sjis("ディスク 0 ファイル「メモ」: @FILE" + doesNotFit)},
        {"a name that no entry has, typed in UTF-8", kUtf8Locale, sjis("メモ"), "ニュース",
         "ディスク 0 ファイル「ニュース」: ディレクトリにありません\n"},
        // Under the C locale what is typed is taken byte for byte.
        {"UTF-8 typed under the C locale", kCLocale, sjis("メモ"), "メモ",
         sjis("ディスク 0 ファイル「") + "メモ" + sjis("」: ディレクトリにありません\n")},
        // 85 40 is no character of CP932.
        {"a name that does not convert", kUtf8Locale, "\x85\x40", "\x85\x40",
         "ディスク 0 ファイル「\x85\x40」: @FILE" + doesNotFit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const Bytes image = diskWithEntry(c.entry);
        ASSERT_TRUE(writeFile(dir.file("image.d88"), image));
        ASSERT_TRUE(writeFile(dir.file("new.bin"), tooLarge));
        RunOptions options;
        options.environment = {c.locale};
        const RunResult result = runProgram(
            D88PUT_BIN,
            {"--in-place", dir.file("image.d88"), "dir", "0", c.typed, dir.file("new.bin")},
            dir.path(), options);
        std::string err = c.err;
        const size_t at = err.find("@FILE");
        if (at != std::string::npos) {
            err.replace(at, 5, dir.file("new.bin"));
        }
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, err);
        EXPECT_EQ(dir.contents(), (Files{{"image.d88", image}, {"new.bin", tooLarge}}));
    }
}

// In-process, the run writes the encoding it is given and reads the name
// typed in the character set it is given: メモ typed in UTF-8 plans the same
// sectors as メモ typed in Shift-JIS, byte for byte.
TEST(RunPut, WritesAndReadsTheEncodingItIsGiven) {
    ScratchDir dir;
    ASSERT_TRUE(writeFile(dir.file("image.d88"), diskWithEntry(sjis("メモ"))));
    ASSERT_TRUE(writeFile(dir.file("new.bin"), bytesOf("memo")));
    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    const auto dryRun = [&](const std::string& typed, const d88tools::UserLocale& locale) {
        std::vector<std::string> words{"d88put", "-n",  dir.file("image.d88"), "dir",
                                       "0",      typed, dir.file("new.bin")};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        CapturedStream out;
        CapturedStream err;
        const int status = d88put::runPut(static_cast<int>(words.size()), argv.data(), out.get(),
                                          err.get(), nullptr, locale);
        return Run{status, out.text(), err.text()};
    };
    const d88tools::UserLocale utf8{d88tools::Encoding::Utf8, "UTF-8"};
    const Run bytes = dryRun(sjis("メモ"), {});
    ASSERT_EQ(bytes.status, 0);
    ASSERT_NE(bytes.out, "");
    const Run typed = dryRun("メモ", utf8);
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.out, bytes.out);
    EXPECT_EQ(typed.err, "");

    const Run missing = dryRun("ニュース", utf8);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "ディスク 0 ファイル「ニュース」: ディレクトリにありません\n");
    const Run missingByDefault = dryRun("ニュース", {});
    EXPECT_EQ(missingByDefault.status, 1);
    EXPECT_EQ(missingByDefault.err,
              sjis("ディスク 0 ファイル「") + "ニュース" + sjis("」: ディレクトリにありません\n"));
}

}  // namespace
}  // namespace d88test
