// Images made to be as slow as possible for a reader that walks a track from
// its first record for every lookup: every track-table entry names one track
// of some 65535 records, almost all of them empty, with the sectors that the
// tools want at its end. About a megabyte, yet billions of record reads for
// a naive walk. Used by the benchmarks and the regression tests.
#pragma once

#include "d88builder.h"

namespace d88test {

// For the directory tools: the long track holds sectors R 1 to 9 of 512 bytes
// for C 0 to cylinders - 1 and H 0 and 1 at its end, the directory in C 0,
// H 0, R 2 to 7, with 192 entries of `sectorsPerFile` sectors from logical
// sector 0 (16 names, so that few files stand on disk afterwards).
//
// With `disks` above 1 the image holds that many disks whose 688-byte
// headers come one after another, each disk's track starting at the next
// header: every header's name field is a record whose data size skips the
// rest of the header, so all disks share the one long track behind them.
Bytes longTrackDirectoryImage(int sectorsPerFile, int cylinders, int disks);

// For d88title: a full 2HD layout disk whose track indices 154 to 163, which
// the layout's check leaves alone, all name one long track holding the file
// sectors of logical tracks 77 to 81 at its end; both directories list 128
// entries that read those tracks.
Bytes longTrackTitleImage();

// For the cut-out: every table entry names one long track whose first 64
// records are sectors R 1 to 64 of 256 bytes, so that a cut from track 0
// runs through all 164 entries.
Bytes longTrackCutImage();

// Images crafted against a reader that indexes a track's records: the
// directory-tool disk of 80 cylinders on one long track 0 of 65535 records,
// 192 entries of `sectorsPerFile` sectors from logical sector 0, and
//   - every table entry naming the track, whose filler records carry IDs
//     that a multiplicative hash sends into one cluster of slots;
//   - the even table entries naming the track's first record, the odd ones
//     its second, so that an index of one track is rebuilt at every change;
//   - table entry t naming record t of the track.
Bytes collidingIdsDirectoryImage(int sectorsPerFile);
Bytes alternatingStartsDirectoryImage(int sectorsPerFile);
Bytes staggeredStartsDirectoryImage(int sectorsPerFile);

// `disks` directory-tool disks (64 at most) whose 164 table entries each name
// a record of their own, all of which lead on, disk after disk, into one
// chain that ends with the disks' sectors; 192 entries of two sectors across
// the end of track 0.
Bytes disksOnOneChainImage(int disks);

// The directory-tool disk on one track of 1,048,576 records whose sector
// counts never end the walk, with the disk's sectors at its end.
Bytes millionRecordTrackImage(int sectorsPerFile);

// A full 2HD layout disk whose track indices 154 to 163 start at ten
// consecutive records of one long track, whose fillers carry colliding IDs
// and whose last records hold the file sectors of logical tracks 77 to 81;
// both directories list 128 entries that read them.
Bytes tenStartsTitleImage();

}  // namespace d88test
