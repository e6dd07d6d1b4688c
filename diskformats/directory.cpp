#include "directory.h"

#include "d88format.h"

namespace d88dir {

int directorySectorFromMode(char mode) {
    switch (mode) {
        case '0':
            return 2;
        case '1':
            return 5;
        case '2':
            return 7;
        default:
            return 0;
    }
}

int readDirectory(DiskImage& image, int directorySector, uint8_t* buffer) {
    image.setSectorRange(1, kSectorsPerTrack);
    return image.readSectors(0, 0, 0, directorySector, kSizeCode, buffer, kDirectoryBytes);
}

void entryName(const DirectoryEntry& entry, char* name) {
    int length = 0;
    while (length < kNameLength) {
        const uint8_t byte = entry.name[length];
        if (byte == ' ' || byte == kEndMark || byte == 0) {
            break;
        }
        name[length++] = static_cast<char>(byte);
    }
    name[length] = '\0';
}

int entryStartSector(const DirectoryEntry& entry) {
    return d88::le16(entry.startSector);
}

int entrySectorCount(const DirectoryEntry& entry) {
    return d88::le16(entry.endSector) - d88::le16(entry.startSector) + 1;
}

int entryFileSize(const DirectoryEntry& entry) {
    return entrySectorCount(entry) * kSectorSize;
}

}  // namespace d88dir
