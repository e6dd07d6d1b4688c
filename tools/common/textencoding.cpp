#include "textencoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <vector>

namespace d88tools {

namespace {

// CP932, not SHIFT_JIS: the disks and the messages use its extensions.
constexpr char kShiftJis[] = "CP932";
constexpr char kUtf8[] = "UTF-8";

}  // namespace

UserLocale userLocale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    UserLocale locale;
    locale.codeset = codeset;
    locale.messages = std::strcmp(codeset, kUtf8) == 0 ? Encoding::Utf8 : Encoding::ShiftJis;
    return locale;
}

bool convertText(std::string_view text, const char* from, const char* to, std::string* converted) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::vector<char> in(text.begin(), text.end());
    // A character grows at most from 1 byte to 4 between these sets.
    std::vector<char> out(in.size() * 4 + 4);
    char* inNext = in.data();
    size_t inLeft = in.size();
    char* outNext = out.data();
    size_t outLeft = out.size();
    bool done =
        iconv(cd, &inNext, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    // The shift state back to the start, for sets that have one.
    done = done && iconv(cd, nullptr, nullptr, &outNext, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!done) {
        return false;
    }
    converted->assign(out.data(), out.size() - outLeft);
    return true;
}

std::string diskNameForDisplay(std::string_view name, Encoding encoding) {
    std::string shown;
    if (encoding == Encoding::Utf8 && convertText(name, kShiftJis, kUtf8, &shown)) {
        return shown;
    }
    return std::string(name);
}

bool typedNameInShiftJis(std::string_view typed, const UserLocale& locale, std::string* shiftJis) {
    return locale.codeset != nullptr && convertText(typed, locale.codeset, kShiftJis, shiftJis);
}

}  // namespace d88tools
