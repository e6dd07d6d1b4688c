#include "numberarg.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace d88tools {

int parseNumber(const char* text) {
    // strtol saturates at long's bounds, which may be wider than int's;
    // the tools' numbers saturate at int's.
    const long read = std::strtol(text, nullptr, 0);
    if (read > INT32_MAX) {
        return INT32_MAX;
    }
    if (read < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int>(read);
}

NumberWord parseWholeNumber(const char* text, int* value, NumberBases bases) {
    // strtol alone would take leading space, a sign, and stop quietly at
    // the first stranger: each is refused here before or after it.
    if (text == nullptr || *text < '0' || *text > '9') {
        return NumberWord::NotANumber;
    }
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(text, &end, bases == NumberBases::DecimalOnly ? 10 : 0);
    if (end == text || *end != '\0') {
        return NumberWord::NotANumber;
    }
    if (errno == ERANGE || read > INT32_MAX) {
        return NumberWord::TooLarge;
    }
    *value = static_cast<int>(read);
    return NumberWord::Read;
}

}  // namespace d88tools
