// Walking one directory of a game-disk layout and writing the files of its
// entries. A layout differs only in where its directory lies and where it
// keeps each logical track in the track table (titlelayouts.h).
#pragma once

#include <cstdio>

#include "diskimage.h"
#include "fileidentity.h"
#include "titlelayouts.h"
#include "warning.h"

namespace d88title {

struct LayoutDirectory {
    int set;    // the directory's number, 0 or 1; in the 2HD layout also its track set
    int track;  // track index of its sectors, R 1 upwards, C 0, H 1
    int bytes;  // 2048 or 1024: sixteen entries per sector
    const TitleLayout* layout;
};

// Where a layout's warnings go, and the identity of the image, which no file
// of a layout may have.
struct LayoutOutput {
    LayoutOutput(DiskImage& image, std::FILE* out, std::FILE* err);
    LayoutOutput(const LayoutOutput&) = delete;
    LayoutOutput& operator=(const LayoutOutput&) = delete;

    d88tools::Console console;
    d88tools::FileIdentity identity;
    const d88tools::FileIdentity* imageIdentity;  // &identity, or null without a file
};

// Reads the directory and writes the file of every entry that the filter
// selects into the current directory. Returns the number of selected entries
// whose file was refused or could not be written in full.
int extractDirectory(DiskImage& image, const LayoutDirectory& directory, const char* filter,
                     const LayoutOutput& output);

}  // namespace d88title
