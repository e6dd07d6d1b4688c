/*
 * Turns a game-disk directory entry into a file name and a span of 1024-byte sectors. It also
 * upper-cases filter text so that the filter can be compared byte for byte with the names.
 */
#include "titleentry.h"

#include <cstring>

namespace d88title {

void entryName(const TitleDirectoryEntry& entry, char* name) {
    int length = 0;
    // The name bytes are unsigned, so Shift-JIS bytes of 0x80 and above are kept, while a space or
    // control byte ends the name.
    while (length < kNameLength && entry.name[length] > 0x20) {
        name[length] = static_cast<char>(entry.name[length]);
        ++length;
    }
    name[length] = '\0';
}

bool filterSelects(const char* filter, const char* name) {
    return filter == nullptr || std::strcmp(filter, name) == 0;
}

void upperCaseAscii(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - ('a' - 'A'));
        }
    }
}

namespace {

bool isShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

void upperCaseOneByteLetters(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (isShiftJisLeadByte(static_cast<unsigned char>(*p))) {
            // A lead byte at the very end has no second byte; stepping past it would skip the
            // terminator.
            if (p[1] == '\0') {
                break;
            }
            ++p;
        } else if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - ('a' - 'A'));
        }
    }
}

int entrySectorCount(const TitleDirectoryEntry& entry) {
    // Example: track 2 R 4 to track 3 R 2 gives (3 - 2) * 5 + 2 - 4 + 1 = 4 sectors.
    return (entry.endTrack - entry.startTrack) * kSectorsPerLogicalTrack + entry.endSector -
           entry.startSector + 1;
}

TitleSector firstSectorOf(const TitleDirectoryEntry& entry) {
    return {entry.startTrack, entry.startSector};
}

TitleSector sectorAfter(TitleSector sector) {
    // Example: track 7 R 5 steps to track 8 R 1, and an R already above 5 wraps the same way.
    if (++sector.r > kSectorsPerLogicalTrack) {
        return {sector.logicalTrack + 1, 1};
    }
    return sector;
}

}  // namespace d88title
