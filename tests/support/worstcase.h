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

// Images whose records begin at many bytes, not only where a record's data
// ends: a body of `bodyBytes` of one repeating 16-byte block, in which walks
// from different offsets of a block never meet, with track starts spread
// over it, 20 for each of the block offsets given (163 at most) from track
// index 1 on. Each has `disks` disk headers first, one after another (64 at
// most), each naming starts of its own; then a real track of sectors R 1 to
// 16 of 256 bytes, track index 0 of every disk; every disk's size runs to
// the end of the body.
//   - dense pattern: eight 0x00 and eight 0xFF; from offsets 3 to 8 every
//     record has data size 0, sector count 65280 or 65535 and one ID per
//     offset, so that a walk goes on for 65280 records or more;
//   - dense IDs: zero bytes 0 to 6, 0xFF at 7 and 12 to 15, and the block's
//     number at 8 to 11: from offsets 2 to 7 the records have data size 0,
//     and from 5 to 7 an ID that changes from record to record;
//   - dense zeros: every byte 0, starts at all 16 offsets: a record begins
//     at every byte, every sector count is 0, so lookups end at once and
//     listings run to the end of the image.
enum class DenseBody { Pattern, Ids, Zeros };
Bytes denseImage(DenseBody body, size_t bodyBytes, int disks);

}  // namespace d88test
