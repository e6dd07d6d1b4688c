// The message headers that the build writes from the UTF-8 tables: the
// constants hold the Shift-JIS bytes of what the tables say, written out here
// (a text whose second byte of a character is 0x5C, the backslash, among them),
// and for comp, d88put and the shared table the UTF-8 text too.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "escapes.h"
#include "layoutannouncements.h"
#include "messages.h"
#include "putmessages.h"
#include "sharedmessages.h"
#include "sjis.h"
#include "titlemessages.h"

namespace {

using d88test::sjis;

// Each escape stands for its one byte; a backslash or a quote of its own
// never reads as an escape, nor does a Shift-JIS second byte 0x5C.
TEST(MessageTables, EscapesBecomeTheirBytesInBothEncodings) {
    struct Case {
        const char* name;
        const d88tools::Text& text;
        std::string sjis;
        std::string utf8;
    };
    const Case cases[] = {
        {"quote and backslash", escapes::kQuoteAndBackslash, "\x81\x75\"\x83\x5c\\\x81\x76",
         "\xe3\x80\x8c\"\xe3\x82\xbd\\\xe3\x80\x8d"},
        {"tab and new lines", escapes::kTabAndNewLines, "a\tb\n\x95\x5c\n", "a\tb\n\xe8\xa1\xa8\n"},
        {"empty", escapes::kEmpty, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(c.text.sjis), c.sjis) << c.name;
        EXPECT_EQ(std::string(c.text.utf8), c.utf8) << c.name;
    }
}

TEST(MessageTables, TheConstantsAreTheShiftJisOfTheTablesTexts) {
    struct Case {
        const char* name;
        std::string_view generated;
        std::string expected;
    };
    const Case cases[] = {
        // ソ is 83 5C and 表 is 95 5C: a backslash as a second byte.
        {"socket", d88tools::messages::kKindSocket.sjis, "\x83\x5c\x83\x50\x83\x62\x83\x67"},
        {"place of a file", d88tools::messages::kPlaceFile.sjis,
         "\x83\x74\x83\x40\x83\x43\x83\x8b\x81\x75%s\x81\x76"},
        {"standard output", d88tools::messages::kStandardOutputFailed.sjis,
         "\x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
         "\x82\xf1\n"},
        {"sector missing", d88tools::messages::kSectorMissing.sjis,
         sjis("セクタが見つかりません (%d バイトを 0 で埋めました)\n")},
        {"comp usage, two lines joined", comp::kUsage.sjis,
         sjis("使い方: comp [オプション]... 入力 [出力]\n"
              "       comp --check 圧縮ファイル 入力\n")},
        {"comp, a percent sign", comp::kCompressed.sjis,
         sjis("%d バイトを %d バイトに圧縮しました (%lld.%lld%%)\n")},
        {"d88put usage", d88put::kUsage.sjis,
         sjis("使い方: d88put [オプション]... IMAGE sectors DISK TRACK SECTOR FILE\n"
              "        d88put [オプション]... IMAGE dir MODE NAME FILE\n"
              "        d88put [オプション]... IMAGE title NAME FILE\n"
              "FILE の内容を D88 イメージ IMAGE のセクタに書き込み、ほかのバイトは変えません。\n"
              "  sectors  ディスク DISK のトラック TRACK セクタ SECTOR から (d88title "
              "の切り出しの逆)\n"
              "  dir      d88dir のディスクのファイル NAME に (MODE 0, 1, 2 はディレクトリの位置)\n"
              "  title    2HD か 2DD レイアウトのディスクのファイル NAME に\n")},
        // 表 is 95 5C.
        {"d88put, the dry run's help line", d88put::kHelpDryRun.sjis,
         "  -n, --dry-run  \x8f\x91\x82\xab\x8d\x9e\x82\xde\x83\x5a\x83\x4e\x83\x5e\x82\xf0"
         "\x95\x5c\x8e\xa6\x82\xb7\x82\xe9\x82\xbe\x82\xaf\x82\xc5\x81\x41\x89\xbd\x82\xe0"
         "\x8f\x91\x82\xab\x8f\x6f\x82\xb3\x82\xc8\x82\xa2\n"},
        {"d88title, a text without a line end", d88title::kOpenFailed,
         sjis("ファイルが存在しません (%s")},
        {"layout announcement", d88title::kAnnounce2DD,
         "\x83\x8d\x83\x7d\x83\x93\x83\x56\x83\x41"
         "2DD\x94\xc5\x82\xc5\x82\xb7\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.generated, c.expected) << c.name;
    }
}

TEST(MessageTables, TheTextsOfBothEncodingsHoldTheUtf8AsWritten) {
    struct Case {
        const char* name;
        std::string_view generated;
        std::string_view expected;
    };
    const Case cases[] = {
        {"socket", d88tools::messages::kKindSocket.utf8,
         "\xe3\x82\xbd\xe3\x82\xb1\xe3\x83\x83\xe3\x83\x88"},
        {"see help", d88tools::messages::kSeeHelp.utf8, "詳しくは %s --help を見てください\n"},
        {"comp usage", comp::kUsage.utf8,
         "使い方: comp [オプション]... 入力 [出力]\n"
         "       comp --check 圧縮ファイル 入力\n"},
        {"d88put, a name not found", d88put::kNameNotFound.utf8, "ディレクトリにありません\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.generated, c.expected) << c.name;
    }
}

}  // namespace
