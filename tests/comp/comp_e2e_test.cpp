// The built comp run in a fresh directory: each option and each refusal,
// with the exit status, standard output, the Shift-JIS bytes of standard
// error and every file in the directory afterwards; and decomp, run on what
// comp wrote, giving back the input.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "casename.h"
#include "lzcompress.h"
#include "lzstream.h"
#include "programinscratch.h"
#include "runprogram.h"
#include "sjis.h"
#include "stopat.h"
#include "testdata.h"

namespace {

using comptest::text;
using d88test::Bytes;
using d88test::Files;
using d88test::RunResult;
using d88test::sjis;

const Bytes kInput = text("ABCABCABCABCZZZZ");
const Bytes kCompressed{0x10, 0x00, 0x00, 0x40, 0x06, 'A', 'B', 'C', 0x03, 0x60, 0x09, 'Z'};

const std::string kUsageLines = sjis(
    "使い方: comp [オプション]... 入力 [出力]\n"
    "       comp --check 圧縮ファイル 入力\n");
const std::string kSeeHelp = sjis("詳しくは comp --help を見てください\n");

class CompProgram : public d88test::ProgramInScratch {
  protected:
    CompProgram() : ProgramInScratch(COMP_BIN) {}
};

TEST_F(CompProgram, CompressesIntoASecondFile) {
    put("a.txt", kInput);
    const RunResult r = run({"a.txt", "a.lz"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (Files{{"a.txt", kInput}, {"a.lz", kCompressed}}));
}

TEST_F(CompProgram, WithoutOutputReplacesItsInputKeepingItsPermissions) {
    put("a.txt", kInput);
    ASSERT_EQ(::chmod(path("a.txt").c_str(), 0640), 0);
    const RunResult r = run({"a.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(files(), (Files{{"a.txt", kCompressed}}));
    struct stat st {};
    ASSERT_EQ(::stat(path("a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A user who may write a file of another user's through a group keeps the
// file in that group when replacing it: the owner cannot be given, the group
// can. Run as the superuser, the child becomes such a user.
TEST_F(CompProgram, AReplacedFileOfAnotherUserKeepsItsGroupAndPermissionBits) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can make files of other users and run as one";
    }
    constexpr uid_t kOwner = 60001;
    constexpr uid_t kUser = 60002;
    constexpr gid_t kUserGroup = 60002;
    constexpr gid_t kSharedGroup = 60010;
    const std::string shared = path("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);  // whatever the umask; not sticky
    const std::string target = shared + "/a.txt";
    ASSERT_TRUE(d88test::writeFile(target, kInput));
    ASSERT_EQ(::chown(target.c_str(), kOwner, kSharedGroup), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    d88test::RunOptions options;
    options.runAs = d88test::RunAs{kUser, kUserGroup, {kSharedGroup}};
    const RunResult r = d88test::runProgram(COMP_BIN, {"a.txt"}, shared, options);
    if (r.status == d88test::kCannotChangeUser) {
        GTEST_SKIP() << "the child could not become an unprivileged user";
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(files(), (Files{{"shared/", {}}, {"shared/a.txt", kCompressed}}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser) << "a new file, made by the user";
    EXPECT_EQ(st.st_gid, kSharedGroup);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(CompProgram, DecompGivesBackWhatCompWasGiven) {
    std::mt19937 random(5);
    const std::vector<Bytes> inputs{
        {0x41},
        comptest::englishText(1, 3000),
        comptest::shiftJisText(2, 3000),
        comptest::structuredData(3, 65535),
        comptest::randomBytes(random, 65535),
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        d88test::ScratchDir dir;
        ASSERT_TRUE(d88test::writeFile(dir.file("input"), inputs[i]));
        ASSERT_EQ(d88test::runProgram(COMP_BIN, {"input", "packed"}, dir.path()).status, 0);
        ASSERT_EQ(d88test::runProgram(DECOMP_BIN, {"packed", "decoded"}, dir.path()).status, 0);
        EXPECT_EQ(d88test::readFile(dir.file("decoded")), inputs[i]);
    }
}

TEST_F(CompProgram, AnEmptyInputBecomesTheHeaderAlone) {
    put("empty", {});
    EXPECT_EQ(run({"empty", "empty.lz"}).status, 0);
    EXPECT_EQ(files(), (Files{{"empty", {}}, {"empty.lz", {0x00, 0x00}}}));
}

TEST_F(CompProgram, VerboseReportsTheSizesOnStandardError) {
    put("a.txt", kInput);
    put("empty", {});
    RunResult r = run({"-v", "a.txt", "a.lz"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, sjis("ファイル「a.txt」: 16 バイトを 12 バイトに圧縮しました (75.0%)\n"));
    r = run({"-v", "empty", "empty.lz"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, sjis("ファイル「empty」: 0 バイトを 2 バイトに圧縮しました\n"));
    EXPECT_EQ(
        files(),
        (Files{
            {"a.txt", kInput}, {"a.lz", kCompressed}, {"empty", {}}, {"empty.lz", {0x00, 0x00}}}));
}

TEST_F(CompProgram, MaxSizeRefusesALargerResultAndWritesNothing) {
    put("a.txt", kInput);
    put("old.lz", text("old"));
    const std::string tooLarge = sjis(
        "ファイル「a.txt」: 圧縮すると 12 バイトになり、上限の 11 バイトを超えます。"
        "何も書き出していません\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--max-size", "11", "a.txt"},
          {"--max-size=11", "a.txt", "a.lz"},
          {"--max-size", "11", "a.txt", "old.lz"},
          {"--max-size", "0", "a.txt", "a.lz"}}) {
        SCOPED_TRACE(args[1]);
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (args[1] != "0") {
            EXPECT_EQ(r.err, tooLarge);
        }
        EXPECT_EQ(files(), (Files{{"a.txt", kInput}, {"old.lz", text("old")}}));
    }
    const RunResult fits = run({"--max-size", "12", "a.txt", "a.lz"});
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.err, "");
    EXPECT_EQ(files(), (Files{{"a.txt", kInput}, {"a.lz", kCompressed}, {"old.lz", text("old")}}));
}

// A file's meaning is its header's length and the bytes of its stream: a
// stream that ends before that length is reached matches no input, not even
// the bytes it gives.
TEST_F(CompProgram, CheckTellsWhetherACompressedFileDecodesToTheInput) {
    put("a.txt", kInput);
    put("good.lz", kCompressed);
    Bytes changed = kCompressed;
    changed.back() = 'Y';  // the fill run: offsets 12 to 15
    put("changed.lz", changed);
    Bytes shorter = kCompressed;
    shorter[0] = 0x0F;
    put("shorter.lz", shorter);
    // Without its fill run, the stream gives 12 of the 16 bytes named.
    put("cut.lz", Bytes(kCompressed.begin(), kCompressed.end() - 2));
    // 1200 bytes named, 427 given: three literal runs of 127 bytes and one of 46.
    Bytes given;
    for (int i = 0; i < 427; ++i) {
        given.push_back(static_cast<uint8_t>(i * 13 + 1));
    }
    std::vector<d88test::LzItem> items;
    for (size_t at = 0; at < given.size(); at += 127) {
        const size_t end = std::min(given.size(), at + 127);
        items.push_back(
            d88test::LzItem::literalRun(Bytes(given.begin() + at, given.begin() + end)));
    }
    put("given.bin", given);
    put("long.lz", d88test::lzFile(1200, d88test::lzStream(items)));
    put("empty", {});
    put("header.lz", {0x10, 0x00});
    const Files before = files();
    struct Case {
        const char* compressed;
        const char* input;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"good.lz", "a.txt", 0, sjis("ファイル「good.lz」: 復号すると「a.txt」と一致します\n")},
        {"changed.lz", "a.txt", 1,
         sjis("ファイル「changed.lz」: 復号すると「a.txt」とオフセット 12 (0xc) から違います\n")},
        {"shorter.lz", "a.txt", 1,
         sjis("ファイル「shorter.lz」: 復号すると 15 バイトになり、「a.txt」の 16 "
              "バイトと一致しません\n")},
        {"cut.lz", "a.txt", 1,
         sjis(
             "ファイル「cut.lz」: 長さ 16 バイトとありますが、復号すると 12 バイトで途切れます\n")},
        {"long.lz", "given.bin", 1,
         sjis("ファイル「long.lz」: 長さ 1200 バイトとありますが、復号すると 427 "
              "バイトで途切れます\n")},
        {"header.lz", "empty", 1,
         sjis("ファイル「header.lz」: 長さ 16 バイトとありますが、復号すると 0 "
              "バイトで途切れます\n")},
        {"missing.lz", "a.txt", 1, sjis("ファイル「missing.lz」: 読み込めません\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressed);
        const RunResult r = run({"--check", c.compressed, c.input});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        const RunResult joined = run({std::string("--check=") + c.compressed, c.input});
        EXPECT_EQ(joined.status, c.status);
    }
    EXPECT_EQ(files(), before);
}

TEST_F(CompProgram, RefusesAnInputLongerThan65535Bytes) {
    put("long", Bytes(65536, 'x'));
    put("longest", Bytes(65535, 'x'));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"long"}, {"long", "long.lz"}, {"--check", "longest", "long"}}) {
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, sjis("ファイル「long」: 65535 バイトを超えるため圧縮できません\n"));
    }
    EXPECT_EQ(files(), (Files{{"long", Bytes(65536, 'x')}, {"longest", Bytes(65535, 'x')}}));
    EXPECT_EQ(run({"longest", "longest.lz"}).status, 0);
    EXPECT_EQ(d88test::lzDecodeFile(*d88test::readFile(path("longest.lz"))), Bytes(65535, 'x'));
}

TEST_F(CompProgram, AnInputThatCannotBeReadIsRefused) {
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    for (const char* input : {"missing", "folder"}) {
        SCOPED_TRACE(input);
        const RunResult r = run({input, "out.lz"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, sjis(std::string("ファイル「") + input + "」: 読み込めません\n"));
    }
    EXPECT_EQ(files(), (Files{{"folder/", {}}}));
}

TEST_F(CompProgram, AFailedWriteIsReportedAndKeepsTheOldFile) {
    put("a.txt", kInput);
    if (::access("/dev/full", W_OK) == 0) {
        const RunResult r = run({"a.txt", "/dev/full"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, sjis("ファイル「/dev/full」: 書き出せません\n"));
    }
    // A directory that is not there takes no temporary file either, and a
    // regular file is never written but through one.
    const RunResult r = run({"a.txt", "no/such/folder.lz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, sjis("ファイル「no/such/folder.lz」: "
                          "同じディレクトリに一時ファイルを作れないため書き出せません\n"));
    EXPECT_EQ(files(), (Files{{"a.txt", kInput}}));
}

// No temporary file can be made in the directory, though the files in it may
// be written: comp refuses, saying why, and leaves every file as it was; a
// direct write that failed part-way (here at a file-size limit) would leave
// one cut short.
TEST_F(CompProgram, AWritableFileInADirectoryItMayNotWriteIsRefusedAndLeftWhole) {
    std::mt19937 random(7);
    const Bytes input = comptest::randomBytes(random, 65535);  // compresses to 66112 bytes
    constexpr long kLimit = 16384;
    ASSERT_EQ(::mkdir(path("locked").c_str(), 0755), 0);
    put("locked/a.txt", input);
    put("locked/old.lz", text("old contents of the output"));
    ASSERT_EQ(::chmod(path("locked").c_str(), 0555), 0);
    const Files before = files();
    struct Case {
        std::vector<std::string> args;
        std::string target;
    };
    const Case cases[] = {
        {{"locked/a.txt"}, "locked/a.txt"},
        {{"locked/a.txt", "locked/old.lz"}, "locked/old.lz"},
        {{"locked/a.txt", "locked/new.lz"}, "locked/new.lz"},
    };
    for (const Case& c : cases) {
        for (const bool limited : {false, true}) {
            SCOPED_TRACE(c.target + (limited ? ", file-size limit" : ""));
            d88test::RunOptions options;
            options.obeyPermissions = true;
            if (limited) {
                options.fileSizeLimit = kLimit;
            }
            const RunResult r = run(c.args, options);
            if (r.status == d88test::kCannotDropCapabilities) {
                GTEST_SKIP() << "the capabilities of the superuser could not be dropped";
            }
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, sjis("ファイル「" + c.target +
                                  "」: 同じディレクトリに一時ファイルを作れないため"
                                  "書き出せません\n"));
            EXPECT_EQ(files(), before);
        }
    }
}

TEST_F(CompProgram, StandardOutputAsTheOutputGetsTheCompressedBytes) {
    put("a.txt", kInput);
    const RunResult r = run({"a.txt", "/dev/stdout"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kCompressed.begin(), kCompressed.end()));
    EXPECT_EQ(files(), (Files{{"a.txt", kInput}}));
}

TEST_F(CompProgram, ACommandLineThatDoesNotFitGetsTheUsage) {
    put("a.txt", kInput);
    put("a.lz", kCompressed);
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    const Case cases[] = {
        {{}, "入力ファイルが指定されていません\n"},
        {{"-v"}, "入力ファイルが指定されていません\n"},
        {{"-x", "a.txt"}, "知らないオプションです: -x\n"},
        {{"--verbose", "a.txt"}, "知らないオプションです: --verbose\n"},
        {{"--max-sizes=3", "a.txt"}, "知らないオプションです: --max-sizes=3\n"},
        {{"a.txt", "b.lz", "c.lz"}, "余分な引数があります: c.lz\n"},
        {{"--check", "a.lz", "a.txt", "b.lz"}, "余分な引数があります: b.lz\n"},
        {{"--check", "a.lz"}, "入力ファイルが指定されていません\n"},
        {{"--check"}, "オプション --check には値が必要です\n"},
        {{"a.txt", "b.lz", "--max-size"}, "余分な引数があります: --max-size\n"},
        {{"--max-size"}, "オプション --max-size には値が必要です\n"},
        {{"--max-size", "-1", "a.txt"}, "--max-size には 0 以上の整数を指定してください: -1\n"},
        {{"--max-size=12k", "a.txt"}, "--max-size には 0 以上の整数を指定してください: 12k\n"},
        {{"--max-size=", "a.txt"}, "--max-size には 0 以上の整数を指定してください: \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, sjis(c.problem) + kUsageLines + kSeeHelp);
    }
    EXPECT_EQ(files(), (Files{{"a.txt", kInput}, {"a.lz", kCompressed}}));
}

TEST_F(CompProgram, OperandsEndTheOptions) {
    put("-v", kInput);
    put("a.txt", kInput);
    // After "--", and after the first operand, "-v" is a file name.
    EXPECT_EQ(run({"--", "-v", "dashed.lz"}).status, 0);
    const RunResult r = run({"a.txt", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (Files{{"-v", kCompressed}, {"a.txt", kInput}, {"dashed.lz", kCompressed}}));
}

TEST_F(CompProgram, HelpAndVersionPrintOnStandardOutput) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(
        help.out,
        kUsageLines + sjis("入力 (65535 バイトまで) を、decomp が読む圧縮形式で最も小さくなるように"
                           "圧縮します。\n"
                           "出力を省くと入力を置き換えます。書き出す前に復号して、入力に戻ることを"
                           "確かめます。\n"
                           "\n"
                           "  -v                  大きさと圧縮率を標準エラー出力に表示します\n"
                           "  --max-size N        結果が N バイトを超えるときは何も書き出さず、"
                           "終了状態 1 で終わります\n"
                           "  --check 圧縮ファイル  圧縮ファイルを復号して入力と一致するか調べます "
                           "(何も書き出しません)\n"
                           "  --help              この説明を表示します\n"
                           "  --version           版を表示します\n"
                           "  --                  オプションの終わり\n"
                           "\n"
                           "終了状態: 0 成功、1 受け付けない入力・一致しない・書き出せない、"
                           "2 内部エラー\n"));
    const RunResult version = run({"--version", "whatever"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "comp (d88tools) " D88TOOLS_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(run({"-v", "--help", "--bogus"}).status, 0);
    EXPECT_EQ(files(), Files{});
}

// ---- A file-size limit, and stopped by a signal ----

// An input whose compressed file is larger than the limit below.
Bytes largeInput() {
    return comptest::structuredData(11, 65535);
}

// What comp writes for that input when nothing stops it.
Bytes largeInputCompressed() {
    d88test::ScratchDir dir;
    EXPECT_TRUE(d88test::writeFile(dir.file("input"), largeInput()));
    EXPECT_EQ(d88test::runProgram(COMP_BIN, {"input", "packed"}, dir.path()).status, 0);
    return d88test::readFile(dir.file("packed")).value_or(Bytes{});
}

// SIGXFSZ ignored by the caller, and at its default, where it would end comp
// at its first write beyond the limit if comp let it: the write fails, the
// temporary file is removed, and comp says that it could not write.
TEST_F(CompProgram, FileSizeLimitLeavesTheOriginalWhole) {
    constexpr long kLimit = 16384;
    ASSERT_GT(largeInputCompressed().size(), size_t{kLimit});
    put("input", largeInput());
    put("old.lz", text("old"));
    const Files before = files();
    for (const bool signalAtDefault : {false, true}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"input"}, {"input", "old.lz"}, {"input", "new.lz"}}) {
            SCOPED_TRACE(args.back() + (signalAtDefault ? ", SIGXFSZ at its default" : ""));
            d88test::RunOptions limited;
            limited.fileSizeLimit = kLimit;
            limited.fileSizeSignalAtDefault = signalAtDefault;
            const RunResult r = run(args, limited);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, sjis("ファイル「" + args.back() + "」: 書き出せません\n"));
            EXPECT_EQ(files(), before);
        }
    }
}

using d88test::everySignalAtEveryMoment;
using d88test::StopCase;

class CompStopped : public CompProgram, public ::testing::WithParamInterface<StopCase> {};

// comp, replacing its input, stops itself at a moment of its temporary file
// (a library preloaded for the test); the test sees the file there, then
// sends the signal and lets comp go on. The signal ends it and no temporary
// file is left: the input stays whole, or, once the rename was asked for
// with the signals held back, the compressed file stands whole.
TEST_P(CompStopped, LeavesNoTemporaryFileAndTheFileWhole) {
    const StopCase& c = GetParam();
    SCOPED_TRACE(d88test::stopAtName(c.at));
    static const Bytes compressed = largeInputCompressed();
    const Bytes input = largeInput();
    put("input", input);
    d88test::RunOptions options;
    options.environment = d88test::stopAtEnvironment(STOPAT_LIB, c.at);
    std::map<std::string, std::string> whileStopped;
    options.whenStopped = d88test::signalWhenStopped(work(), c.signal, &whileStopped);
    const RunResult r = run({"input"}, options);
    EXPECT_EQ(r.status, 1000 + c.signal);
    EXPECT_EQ(r.out + r.err, "");
    const std::string whole(compressed.begin(), compressed.end());
    const std::map<std::string, std::string> temporaryAt{
        {"created", ""},
        {"writing", whole.substr(0, whole.size() / 2)},
        {"sync", whole},
        {"rename", whole},
    };
    const std::string temporary = ".comp-" + std::to_string(r.pid) + "-0.tmp";
    EXPECT_EQ(whileStopped, (std::map<std::string, std::string>{
                                {"input", "file:" + std::string(input.begin(), input.end())},
                                {temporary, "file:" + temporaryAt.at(d88test::stopAtName(c.at))}}));
    EXPECT_EQ(files(), (Files{{"input", c.at == d88test::StopAt::Rename ? compressed : input}}));
}

INSTANTIATE_TEST_SUITE_P(CompProgram, CompStopped, ::testing::ValuesIn(everySignalAtEveryMoment()),
                         d88test::CaseNumber());

}  // namespace
