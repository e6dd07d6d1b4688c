/*
 * Answers the locale questions of textencoding.h on top of sysio's character-set calls. userLocale
 * reads the locale's codeset once, and the conversion helpers pass either that name or the fixed
 * CP932 and UTF-8 names to sysio::convertCharacters.
 */
#include "textencoding.h"

#include <cstring>

#include "charsets.h"

namespace d88tools {

namespace {

// CP932, not SHIFT_JIS: the disks and the messages use its extensions.
constexpr char kShiftJis[] = "CP932";
constexpr char kUtf8[] = "UTF-8";

}  // namespace

UserLocale userLocale() {
    const char* codeset = sysio::localeCharacterSet();
    UserLocale locale;
    locale.codeset = codeset;
    // The match is exact and case-sensitive, so a codeset reported as "utf8" leaves the messages
    // in Shift-JIS.
    locale.messages = std::strcmp(codeset, kUtf8) == 0 ? Encoding::Utf8 : Encoding::ShiftJis;
    return locale;
}

bool convertText(std::string_view text, const char* from, const char* to, std::string* converted) {
    return sysio::convertCharacters(text, from, to, converted);
}

std::string diskNameForDisplay(std::string_view name, Encoding encoding) {
    std::string shown;
    // A name that fails to convert falls back to its raw bytes, so the message still shows
    // something.
    if (encoding == Encoding::Utf8 && convertText(name, kShiftJis, kUtf8, &shown)) {
        return shown;
    }
    return std::string(name);
}

bool typedNameInShiftJis(std::string_view typed, const UserLocale& locale, std::string* shiftJis) {
    // A null codeset makes this false without attempting any conversion.
    return locale.codeset != nullptr && convertText(typed, locale.codeset, kShiftJis, shiftJis);
}

}  // namespace d88tools
