// The character sets of the user's side: which encoding the locale asks for,
// and the conversions between it and the Shift-JIS of the disks, through
// the system's conversions alone (sysio/charsets.h). Only comp and d88put ask; the other programs
// always write Shift-JIS and never look at the locale.
#pragma once

#include <string>
#include <string_view>

#include "text.h"

namespace d88tools {

struct UserLocale {
    // What the messages are written in: UTF-8 when the locale's character
    // set is UTF-8, Shift-JIS otherwise.
    Encoding messages = Encoding::ShiftJis;
    // The locale's character set as iconv names it, for what the user types;
    // null: what is typed is taken as it is.
    const char* codeset = nullptr;
};

// Sets LC_CTYPE from the environment and reads its character set: the one
// place that asks the locale. For main() only; the runs take what it found.
UserLocale userLocale();

// `text` converted from the character set `from` to `to` into `converted`;
// false (and `converted` untouched) when iconv has no such conversion, or a
// byte of `text` does not convert.
bool convertText(std::string_view text, const char* from, const char* to, std::string* converted);

// A name from a disk (Shift-JIS) as it is shown in a message of the given
// encoding: converted to UTF-8 where it converts, else its bytes as they are.
std::string diskNameForDisplay(std::string_view name, Encoding encoding);

// A name typed in the locale's character set, in Shift-JIS, as the disks
// write names; false when it does not convert (or the locale's set is not known).
bool typedNameInShiftJis(std::string_view typed, const UserLocale& locale, std::string* shiftJis);

}  // namespace d88tools
