// A message in the two encodings that comp and d88put write: Shift-JIS
// (CP932), the tools' language, and UTF-8 for a reader whose locale is
// UTF-8. The constants are written by the build from the message tables
// (cmake/generate-messages.cmake); a Console picks the one its program writes.
#pragma once

namespace d88tools {

enum class Encoding { ShiftJis, Utf8 };

struct Text {
    const char* sjis;
    const char* utf8;

    constexpr Text(const char* shiftJis, const char* utf8Text) : sjis(shiftJis), utf8(utf8Text) {}
    // Never copied: a Text handed to printf's "..." by mistake is an error,
    // not two pointers printed as a string.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    const char* in(Encoding encoding) const { return encoding == Encoding::Utf8 ? utf8 : sjis; }
};

}  // namespace d88tools
