// The user's character set and conversions between character sets, as the
// system provides them: the locale of the environment, and iconv(3) here
// (posixcharsets.cpp); another system's side answers the same questions by
// its own means. The tools decide what to convert and when
// (tools/common/textencoding.h).
#pragma once

#include <string>
#include <string_view>

namespace sysio {

// Sets the process's LC_CTYPE from the environment and names its character
// set as the conversions below take it ("UTF-8", "EUC-JP", ...).
const char* localeCharacterSet();

// `text` converted from the character set `from` to `to` into `converted`;
// false (and `converted` untouched) when there is no such conversion, a
// byte of `text` does not convert, or no memory could be had.
bool convertCharacters(std::string_view text, const char* from, const char* to,
                       std::string* converted);

}  // namespace sysio
