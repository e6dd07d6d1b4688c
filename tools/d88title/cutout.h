// The second job of d88title: a run of sectors of any disk of an image, given
// by disk number, track index and sector number R, copied into a file byte for
// byte. The run follows R upwards within a track and goes on at R 1 of the
// next track index when R passes the number of sectors the track lists.
#pragma once

#include <cstdio>

#include "diskimage.h"
#include "warning.h"

namespace d88title {

// Results of cutOutSectors. NegativeSize to NoSector are also the tool's exit
// status, and the cut-out prints the number of the last three: the values
// are those numbers.
enum class CutOutResult {
    Done = 0,
    NegativeSize = 1,
    BadSector = 2,  // sector 0 or less
    NoTrack = 3,    // a track of the run lists no sector
    NoSector = 4,   // the run's R is not among the sectors listed
    // The output file was refused or could not be written in full (reported).
    OutputFailed = 5,
    // No memory for the image's index: nothing was cut and the output is untouched.
    NoMemory = 6,
};

// argv: program, image, output file, disk number, track index, sector number,
// optionally size (0 or none: one whole sector); argc counts the program.
// Returns the exit status: -1 for a disk that does not exist (or fewer than
// six words); 1 when the output file was refused or failed, a read error cut
// a run that was otherwise complete, or there was no memory; else the result
// of the cut. Warnings go to err, after out is flushed.
int cutOutCommand(int argc, char** argv, DiskImage& image, std::FILE* out, std::FILE* err);

// Where a cut starts and how much it takes: `size` bytes (0: one whole
// sector) from sector R `sector` of track index `track`.
struct CutOutRun {
    int track;
    int sector;
    int size;
};

// Where the warnings of a cut go, and the disk number that they name.
struct CutOutWarnings {
    const d88tools::Console& console;
    int disk;
};

// Cuts the run out of the selected disk into the file at `path`, a path the
// user gave: links are followed, but the image itself is refused.
CutOutResult cutOutSectors(const char* path, DiskImage& image, const CutOutRun& run,
                           const CutOutWarnings& warnings);

}  // namespace d88title
