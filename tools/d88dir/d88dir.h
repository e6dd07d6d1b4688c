// The whole run of d88dir and d88dir-fixed, with the image and the console
// streams handed in so that it can be run in-process. Output files go into
// the current directory.
#pragma once

#include <cstdio>

#include "directory.h"
#include "diskimage.h"

namespace d88dir {

// The largest file the tool extracts: 160 tracks of 9 sectors of 512 bytes.
inline constexpr int kDataBufferBytes = 160 * kSectorsPerTrack * kSectorSize;  // 737,280

// d88dir-fixed always reads the directory from sector 2 and takes no mode.
enum class DirectorySector { FromMode, FixedAtTwo };

// Returns the exit status: 0 done; 1 wrong arguments, an image that cannot be
// opened, a file that was refused or not written in full, a read error, no
// memory, or standard output that could not be written; -1 a mode other
// than 0, 1 and 2. Warnings go to err, after out is flushed.
int runTool(DirectorySector variant, int argc, char** argv, DiskImage& image, std::FILE* out,
            std::FILE* err);

}  // namespace d88dir
