/*
 * Holds the table of directory formats in the order they are tried, and finds a format by its word
 * and, if one is given, its mode. The shared entry helpers cut a directory buffer into fixed
 * entries of kEntryBytes each, counted up to the end mark.
 */
#include <cstring>

#include "directoryformat.h"

namespace d88formats {

// The rows, each defined beside its format.
const DirectoryFormat& directoryMode0Format();
const DirectoryFormat& directoryMode1Format();
const DirectoryFormat& directoryMode2Format();
const DirectoryFormat& layout2HDFormat();
const DirectoryFormat& layout2DDFormat();

std::span<const DirectoryFormat* const> directoryFormats() {
    // The layouts in the order d88title and d88put try them: 2HD first.
    static const DirectoryFormat* const formats[] = {
        &directoryMode0Format(), &directoryMode1Format(), &directoryMode2Format(),
        &layout2HDFormat(),      &layout2DDFormat(),
    };
    return formats;
}

int DirectoryFormat::entryCount(const uint8_t* directory, int got) {
    // A bare record of kEntryBytes, so that the end-mark count steps through the buffer one entry
    // at a time.
    struct Entry {
        uint8_t bytes[kEntryBytes];
    };
    return entriesBeforeEndMark<Entry>(directory, got);
}

FormatEntry DirectoryFormat::entryAt(const uint8_t* directoryBytes, int directory, int index) {
    FormatEntry entry{directory, index, {}};
    // Entry k begins at byte k * kEntryBytes of the directory buffer.
    std::memcpy(entry.bytes, directoryBytes + index * kEntryBytes, kEntryBytes);
    return entry;
}

bool formatFits(const DirectoryFormat& format, const char* word, const char* mode) {
    if (std::strcmp(format.word, word) != 0) {
        return false;
    }
    // A format without a mode fits any mode, a null one included; a format with a mode fits only
    // that mode, and never a null one.
    return format.mode == nullptr || (mode != nullptr && std::strcmp(format.mode, mode) == 0);
}

const DirectoryFormat* findFormat(const char* word, const char* mode) {
    for (const DirectoryFormat* format : directoryFormats()) {
        if (std::strcmp(format->word, word) == 0 &&
            (mode == nullptr || formatFits(*format, word, mode))) {
            return format;
        }
    }
    return nullptr;
}

}  // namespace d88formats
