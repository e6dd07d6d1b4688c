// The numbers of the command lines: the raw sector runs' numbers (d88title's
// cut-out and d88put), read the way C's strtol reads them with base 0 but
// held to 32 bits, and the strict reading of d88put's numbers and comp's
// --max-size.
#pragma once

namespace d88tools {

// Optional white space and sign, then base 16 after 0x or 0X, base 8 after a
// leading 0, base 10 otherwise; reading stops at the first character that is
// no digit of the base, and no digit at all reads as 0. Values beyond the
// signed 32-bit range saturate at its bounds.
int parseNumber(const char* text);

enum class NumberWord { Read, NotANumber, TooLarge };

// Which digits a strict number may be written in.
enum class NumberBases {
    // Decimal, 0x or 0X and hex, a leading 0 and octal.
    DecimalHexOctal,
    // Decimal alone: a leading 0 is only a zero.
    DecimalOnly,
};

// The strict reading, for a program that writes where the number says: the
// whole word must be digits of one base, with no sign, space or anything
// after them, and the value at most INT32_MAX. `value` is set only when the
// word is Read.
NumberWord parseWholeNumber(const char* text, int* value,
                            NumberBases bases = NumberBases::DecimalHexOctal);

}  // namespace d88tools

namespace d88title {
using d88tools::parseNumber;
}  // namespace d88title
