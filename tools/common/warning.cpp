/*
 * Formats every warning the tools print. Standard output is flushed first, then the place prefix,
 * then the message from a format and its arguments, and finally the error stream is flushed.
 * warnOutput turns an OutputStatus into one of these warnings, and finishStandardOutput checks at
 * the end of a run that everything written to standard output arrived.
 */
#include "warning.h"

#include <cstdarg>
#include <string>

#include "sharedmessages.h"
#include "textencoding.h"

namespace d88tools {

namespace {

namespace text = messages;

// `first` keeps parts apart by single spaces with none leading, and ": " is written only after at
// least one part. For a Place with disk 1 and sector 5, the output is the disk text, a space, the
// sector text, then ": ". An empty Place writes nothing before the message.
void writePlace(const Console& console, const Place& place) {
    std::FILE* const err = console.err;
    const bool hex = console.numbers == Numbers::Hexadecimal;
    bool first = true;
    const auto separate = [&] {
        if (!first) {
            std::fputc(' ', err);
        }
        first = false;
    };
    if (place.disk) {
        separate();
        std::fprintf(err, console.text(text::kPlaceDisk), *place.disk);
    }
    if (place.directory) {
        separate();
        std::fprintf(err, console.text(text::kPlaceDirectory), *place.directory);
    }
    if (place.file != nullptr) {
        separate();
        if (place.fileFromDisk) {
            // A disk name is converted only when the console writes UTF-8; otherwise its Shift-JIS
            // bytes go out unchanged.
            const std::string shown = diskNameForDisplay(place.file, console.encoding);
            std::fprintf(err, console.text(text::kPlaceFile), shown.c_str());
        } else {
            std::fprintf(err, console.text(text::kPlaceFile), place.file);
        }
    }
    // Hexadecimal numbers are those of the tool's listing: the bits of the
    // value as an unsigned number.
    if (place.track) {
        separate();
        if (hex) {
            std::fprintf(err, console.text(text::kPlaceTrackHex),
                         static_cast<unsigned>(*place.track));
        } else {
            std::fprintf(err, console.text(text::kPlaceTrackDecimal), *place.track);
        }
    }
    if (place.sector) {
        separate();
        if (hex) {
            std::fprintf(err, console.text(text::kPlaceSectorHex),
                         static_cast<unsigned>(*place.sector));
        } else {
            std::fprintf(err, console.text(text::kPlaceSectorDecimal), *place.sector);
        }
    }
    if (!first) {
        std::fputs(": ", err);
    }
}

// Returns the kind word for the statuses that mean another kind of file holds the name. Every
// other status gives null and is handled by warnOutput's switch.
const Text* kindOf(OutputStatus status) {
    switch (status) {
        case OutputStatus::SymbolicLink:
            return &text::kKindSymbolicLink;
        case OutputStatus::NamedPipe:
            return &text::kKindNamedPipe;
        case OutputStatus::Device:
            return &text::kKindDevice;
        case OutputStatus::Socket:
            return &text::kKindSocket;
        case OutputStatus::Directory:
            return &text::kKindDirectory;
        default:
            return nullptr;
    }
}

}  // namespace

void warn(const Console& console, const Place& place, const char* format, ...) {
    std::fflush(console.out);
    writePlace(console, place);
    va_list args;
    va_start(args, format);
    std::vfprintf(console.err, format, args);
    va_end(args);
    // The error stream is flushed at the end, so the whole line is written before the caller goes
    // on.
    std::fflush(console.err);
}

void warnOutput(const Console& console, const Place& place, OutputStatus status) {
    if (const Text* kind = kindOf(status)) {
        // Both the format and the kind are Texts, so the template overloads render each one in the
        // console's encoding.
        warn(console, place, text::kSameNameExists, *kind);
        return;
    }
    switch (status) {
        case OutputStatus::Done:
            return;
        case OutputStatus::NameHasSlash:
            warn(console, place, "%s", text::kNameHasSlash);
            return;
        case OutputStatus::SameFileAsImage:
            warn(console, place, "%s", text::kSameFileAsImage);
            return;
        case OutputStatus::NotWritable:
            warn(console, place, "%s", text::kNotWritable);
            return;
        case OutputStatus::NotRegularFile:
            warn(console, place, "%s", text::kNotRegularFile);
            return;
        case OutputStatus::NoTemporaryFile:
            warn(console, place, "%s", text::kNoTemporaryFile);
            return;
        // Any status not named above, such as CannotOpen, gets the generic cannot-write message.
        default:
            warn(console, place, "%s", text::kCannotWrite);
            return;
    }
}

bool finishStandardOutput(const Console& console) {
    // Both the flush result and the error flag count, so an error from an earlier buffered write
    // fails the run even when this flush succeeds.
    const bool flushed = std::fflush(console.out) == 0;
    if (flushed && !std::ferror(console.out)) {
        return true;
    }
    // An empty Place means this message carries no prefix.
    warn(console, {}, "%s", text::kStandardOutputFailed);
    return false;
}

}  // namespace d88tools
