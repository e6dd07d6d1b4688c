#include "numberarg.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace d88tools {

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a digit in any base up to 16, or 16 for no digit at all.
int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 16;
}

}  // namespace

int parseNumber(const char* text) {
    const char* p = text;
    while (isSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    // Held at the bound once reached, so the sum can never overflow.
    const int64_t bound = negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX};
    int64_t magnitude = 0;
    for (int digit = digitValue(*p); digit < base; digit = digitValue(*++p)) {
        magnitude = magnitude * base + digit;
        if (magnitude > bound) {
            magnitude = bound;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

NumberWord parseWholeNumber(const char* text, int* value) {
    // strtol alone would take leading space, a sign, and stop quietly at
    // the first stranger: each is refused here before or after it.
    if (text == nullptr || *text < '0' || *text > '9') {
        return NumberWord::NotANumber;
    }
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(text, &end, 0);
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
