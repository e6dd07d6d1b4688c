#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "charsets.h"

namespace sysio {

const char* localeCharacterSet() {
    std::setlocale(LC_CTYPE, "");
    return nl_langinfo(CODESET);
}

bool convertCharacters(std::string_view text, const char* from, const char* to,
                       std::string* converted) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // A character grows at most from 1 byte to 4 between the sets in use.
    const size_t room = text.size() * 4 + 4;
    char* in = static_cast<char*>(std::malloc(text.size() + 1));
    char* out = static_cast<char*>(std::malloc(room));
    bool done = in != nullptr && out != nullptr;
    size_t outLeft = room;
    if (done) {
        text.copy(in, text.size());
        char* inNext = in;
        size_t inLeft = text.size();
        char* outNext = out;
        done = iconv(cd, &inNext, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1) &&
               inLeft == 0;
        // The shift state back to the start, for sets that have one.
        done = done && iconv(cd, nullptr, nullptr, &outNext, &outLeft) != static_cast<size_t>(-1);
    }
    iconv_close(cd);
    if (done) {
        converted->assign(out, room - outLeft);
    }
    std::free(in);
    std::free(out);
    return done;
}

}  // namespace sysio
