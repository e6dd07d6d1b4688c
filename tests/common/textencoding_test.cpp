// The text in the reader's encoding: a warning's place and its texts in UTF-8
// or Shift-JIS as the console says, a name from a disk shown in UTF-8 where
// it converts and as its bytes where it does not, and a name typed in the
// locale's character set read as Shift-JIS. Expected texts are written out
// here.
#include <gtest/gtest.h>

#include <string>

#include "capturedstream.h"
#include "sharedmessages.h"
#include "sjis.h"
#include "textencoding.h"
#include "warning.h"

namespace {

using d88test::sjis;
using d88tools::Encoding;
using d88tools::Place;

// Each case gives the console's encoding, a place and the expected standard error. Names from a
// disk (fileFromDisk) are converted from Shift-JIS; a user's path is printed unchanged.
TEST(TextEncoding, AWarningIsWrittenInTheConsolesEncoding) {
    struct Case {
        const char* what;
        Encoding encoding;
        Place place;
        std::string err;
    };
    // The name in Shift-JIS bytes, the form it has on a disk.
    const std::string memo = sjis("メモ");
    // A byte pair that the cases below expect to have no UTF-8 form, so it is printed as its
    // bytes.
    const std::string unconvertible = "\x85\x40";
    const Case cases[] = {
        {"a disk's name in UTF-8",
         Encoding::Utf8,
         {.disk = 1, .file = memo.c_str(), .fileFromDisk = true},
         "ディスク 1 ファイル「メモ」: 書き出せません\n"},
        {"a disk's name in Shift-JIS",
         Encoding::ShiftJis,
         {.disk = 1, .file = memo.c_str(), .fileFromDisk = true},
         sjis("ディスク 1 ファイル「メモ」: 書き出せません\n")},
        {"a disk's name that does not convert",
         Encoding::Utf8,
         {.file = unconvertible.c_str(), .fileFromDisk = true},
         "ファイル「\x85\x40」: 書き出せません\n"},
        {"a user's path is shown as given",
         Encoding::Utf8,
         {.file = "ソケット.txt"},
         "ファイル「ソケット.txt」: 書き出せません\n"},
        {"numbers",
         Encoding::Utf8,
         {.track = 3, .sector = 4},
         "トラック 3 セクタ 4: 書き出せません\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d88test::CapturedStream out;
        d88test::CapturedStream err;
        // A console made of the two captures, with decimal numbers and the case's encoding.
        const d88tools::Console console{out.get(), err.get(), d88tools::Numbers::Decimal,
                                        c.encoding};
        d88tools::warnOutput(console, c.place, d88tools::OutputStatus::WriteFailed);
        EXPECT_EQ(err.text(), c.err);
        // A warning never writes to standard output.
        EXPECT_EQ(out.text(), "");
    }
}

TEST(TextEncoding, TextsAmongTheArgumentsAndTheFormatFollowTheConsole) {
    d88test::CapturedStream out;
    d88test::CapturedStream err;
    const d88tools::Console utf8{out.get(), err.get(), d88tools::Numbers::Decimal, Encoding::Utf8};
    // A message text given as a %s argument follows the console's encoding just like the format
    // does.
    d88tools::warn(utf8, {}, "%s", d88tools::messages::kKindSocket);
    d88tools::warn(utf8, {}, d88tools::messages::kSameNameExists, d88tools::messages::kKindSocket);
    // The program name, given as an argument, is inserted into the help hint.
    d88tools::warn(utf8, {}, d88tools::messages::kSeeHelp, "comp");
    EXPECT_EQ(err.text(),
              "ソケット"
              "同じ名前のソケットがあるため書き出しません\n"
              "詳しくは comp --help を見てください\n");
}

TEST(TextEncoding, ATypedNameIsReadAsShiftJis) {
    struct Case {
        const char* what;
        d88tools::UserLocale locale;
        std::string typed;
        bool converts;
        std::string shiftJis;
    };
    // UTF-8 input converts, and a second byte of 5C is tested separately. Invalid UTF-8, or a
    // character with no Shift-JIS form, gives false and leaves the output empty. An EUC-JP locale
    // is read by its character set name. A locale with no character set refuses even plain ASCII.
    const Case cases[] = {
        {"UTF-8", {Encoding::Utf8, "UTF-8"}, "メモ", true, "\x83\x81\x83\x82"},
        {"a second byte 5C", {Encoding::Utf8, "UTF-8"}, "表ソ", true, "\x95\x5c\x83\x5c"},
        {"ASCII", {Encoding::Utf8, "UTF-8"}, "FILE", true, "FILE"},
        {"no UTF-8", {Encoding::Utf8, "UTF-8"}, "\x83\x81", false, ""},
        {"no Shift-JIS form", {Encoding::Utf8, "UTF-8"}, "\xea\xb0\x80", false, ""},
        {"EUC-JP", {Encoding::ShiftJis, "EUC-JP"}, "\xa5\xe1\xa5\xe2", true, "\x83\x81\x83\x82"},
        {"no character set known", {}, "FILE", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shiftJis;
        EXPECT_EQ(d88tools::typedNameInShiftJis(c.typed, c.locale, &shiftJis), c.converts);
        // After a failure the output string stays empty.
        EXPECT_EQ(shiftJis, c.shiftJis);
    }
}

TEST(TextEncoding, ADiskNameIsShownInUtf8WhereItConverts) {
    // A Shift-JIS disk name is converted to UTF-8 for a UTF-8 console.
    EXPECT_EQ(d88tools::diskNameForDisplay("\x83\x5c\x83\x50\x83\x62\x83\x67", Encoding::Utf8),
              "ソケット");
    // A Shift-JIS console gets the bytes unchanged.
    EXPECT_EQ(d88tools::diskNameForDisplay("\x83\x5c\x83\x50", Encoding::ShiftJis),
              "\x83\x5c\x83\x50");
    // If any part fails to convert, the whole name is shown as its bytes, including the ASCII
    // part.
    EXPECT_EQ(d88tools::diskNameForDisplay("A\x85\x40", Encoding::Utf8), "A\x85\x40");
    // A first byte without its second.
    EXPECT_EQ(d88tools::diskNameForDisplay("\x83", Encoding::Utf8), "\x83");
}

}  // namespace
