// The one way the tools report damaged data, refused names and files they
// could not write: a line on standard error, in the tools' language
// (Shift-JIS), that starts with the place (disk, directory, file, track,
// sector) and says what happened there. Standard output is flushed first, so
// that through `2>&1` a warning comes out after the lines before it.
#pragma once

#include <cstdio>
#include <optional>

#include "outputstatus.h"

namespace d88tools {

// How a tool writes track and sector numbers in its own output.
enum class Numbers { Decimal, Hexadecimal };

struct Console {
    std::FILE* out;
    std::FILE* err;
    Numbers numbers = Numbers::Decimal;
};

// Where the event happened; the parts that are given are named in this order.
struct Place {
    std::optional<int> disk = std::nullopt;
    std::optional<int> directory = std::nullopt;
    const char* file = nullptr;
    std::optional<int> track = std::nullopt;
    std::optional<int> sector = std::nullopt;
};

// Writes the place, ": " and the message (a printf format from a message
// table) on the error stream, after flushing standard output.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
void warn(const Console& console, const Place& place, const char* format, ...);

// The warning for an output that did not end in Done.
void warnOutput(const Console& console, const Place& place, OutputStatus status);

// At the end of a run: flushes standard output and tells whether everything
// written to it got there; a message when it did not.
bool finishStandardOutput(const Console& console);

}  // namespace d88tools
