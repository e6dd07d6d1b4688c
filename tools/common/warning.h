// The one way the tools report damaged data, refused names and files they
// could not write: a line on standard error, in the tools' language
// (Shift-JIS, or UTF-8 for comp and d88put under a UTF-8 locale), that starts
// with the place (disk, directory, file, track, sector) and says what
// happened there. Standard output is flushed first, so that through `2>&1` a
// warning comes out after the lines before it.
#pragma once

#include <cstdio>
#include <optional>
#include <type_traits>

#include "outputstatus.h"
#include "text.h"

namespace d88tools {

// How a tool writes track and sector numbers in its own output.
enum class Numbers { Decimal, Hexadecimal };

struct Console {
    std::FILE* out;
    std::FILE* err;
    Numbers numbers = Numbers::Decimal;
    // What the program writes its texts in; d88dir, d88title and decomp
    // always write Shift-JIS.
    Encoding encoding = Encoding::ShiftJis;

    const char* text(const Text& message) const { return message.in(encoding); }
};

// Where the event happened; the parts that are given are named in this order.
struct Place {
    std::optional<int> disk = std::nullopt;
    std::optional<int> directory = std::nullopt;
    const char* file = nullptr;
    std::optional<int> track = std::nullopt;
    std::optional<int> sector = std::nullopt;
    // The file is a name from a disk (Shift-JIS), shown in UTF-8 where the
    // console writes UTF-8 and it converts; otherwise it is shown as given.
    bool fileFromDisk = false;
};

// Writes the place, ": " and the message (a printf format from a message
// table) on the error stream, after flushing standard output.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
void warn(const Console& console, const Place& place, const char* format, ...);

namespace detail {
inline const char* inConsoleEncoding(const Console& console, const Text& text) {
    return console.text(text);
}
template <typename T>
const T& inConsoleEncoding(const Console&, const T& value) {
    return value;
}
}  // namespace detail

// The same with texts from a table of both encodings (text.h) among the
// arguments: each is written in the console's encoding.
template <typename... Args, typename = std::enable_if_t<(std::is_same_v<Args, Text> || ...)>>
void warn(const Console& console, const Place& place, const char* format, const Args&... args) {
    warn(console, place, format, detail::inConsoleEncoding(console, args)...);
}

// The same with the format from a table of both encodings.
template <typename... Args>
void warn(const Console& console, const Place& place, const Text& format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        warn(console, place, "%s", console.text(format));
    } else {
        warn(console, place, console.text(format), detail::inConsoleEncoding(console, args)...);
    }
}

// The warning for an output that did not end in Done.
void warnOutput(const Console& console, const Place& place, OutputStatus status);

// At the end of a run: flushes standard output and tells whether everything
// written to it got there; a message when it did not.
bool finishStandardOutput(const Console& console);

}  // namespace d88tools
