// Walking one directory of a game-disk layout and writing the files of its
// entries, through the layout's row of the table of directory formats: a
// layout differs only in where its directories lie and where it keeps each
// logical track in the track table (titlelayouts.h).
#pragma once

#include <cstdio>

#include "directoryformat.h"
#include "diskimage.h"
#include "fileidentity.h"
#include "titlelayouts.h"
#include "warning.h"

namespace d88title {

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

// Reads directory `directory` of the layout's format (directoryformat.h)
// and writes the file of every entry that the filter selects into the
// current directory. Returns the number of selected entries whose file was
// refused or could not be written in full.
int extractDirectory(DiskImage& image, const d88formats::DirectoryFormat& format, int directory,
                     const char* filter, const LayoutOutput& output);

}  // namespace d88title
